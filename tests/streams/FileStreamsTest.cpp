// The file streams: byte skip, stdio buffers from the block size, the end of
// data, text reads, FIFO output, failures from real conditions, and the
// descriptor stream with its offsets.
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "StreamsTestSupport.h"
#include "support/CaseName.h"
#include "support/RaisedCause.h"
#include "support/TempDir.h"
#include "sys/streams/FileInputOutputStream.h"
#include "sys/streams/FileInputStream.h"
#include "sys/streams/FileOutputStream.h"
#include "sys/streams/InputStream.h"
#include "sys/util/FilePath.h"

namespace {

using SP = StreamProperties;

// Keeps type I1 and leaves the byte order unspecified, so that tests vary nothing but the block
// size and the bytes to skip. Block size 1 is what text reads demand; larger sizes become the size
// of the stdio buffer.
SP with_block(int block_size, int byte_skip = 0)
{
    SP properties;
    properties.set_properties(SP::I1, SP::ORDER_UNSPECIFIED, block_size, byte_skip);
    return properties;
}

// Picks the order opposite to the host's, so that a conversion has to swap bytes on any machine
// and the expected strings hold on both kinds. With I2, the bytes 1 2 come back as 2 1.
SP swapped_order(int type)
{
    SP properties;
    properties.set_properties(type, host_is_big_endian ? SP::ORDER_LITTLE_ENDIAN : SP::ORDER_BIG_ENDIAN, 1, 0);
    return properties;
}

// The byte at offset n has the value n, so the value of a byte read tells where the reading stood.
std::string bytes_0_to_255()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// --- FileInputStream ---------------------------------------------------------------

TEST(FileInputStream, ByteSkipStartsTheReading)
{
    TempDir dir;
    const std::string path = dir.write_file("data", bytes_0_to_255());
    FileInputStream stream(path.c_str(), with_block(1, 128));
    EXPECT_STREQ(path.c_str(), stream.name().c_str());
    // The position counts from the start of the file, not from the end of the skipped part, and it
    // is set before the first read.
    EXPECT_EQ(128, stream.tell());
    // Unsigned on purpose: where char is signed, the byte 0x80 would compare as -128 instead of
    // 128.
    unsigned char byte = 0;
    stream.read(&byte, 1);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(128, byte);
}

TEST(FileInputStream, ByteSkipBeyondTheEndShowsAtTheFirstRead)
{
    TempDir dir;
    const std::string path = dir.write_file("data", "abc");
    // Stdio allows a position beyond the end of a file, here 10 in a file of 3 bytes, so opening
    // succeeds and only the missing byte of the first read reveals the end.
    FileInputStream stream(path.c_str(), with_block(1, 10));
    EXPECT_TRUE(stream.good());
    char byte;
    stream.read(&byte, 1);
    EXPECT_TRUE(stream.eof());
}

TEST(FileInputStream, ReadingPastTheEnd)
{
    TempDir dir;
    const std::string path = dir.write_file("data", "0123456789");
    FileInputStream stream(path.c_str(), SP());
    char buffer[10];
    stream.read(buffer, 4);
    EXPECT_TRUE(stream.good());
    stream.read(buffer, 10);
    EXPECT_FALSE(stream.good()) << "10 bytes asked, 6 left";
    EXPECT_TRUE(stream.eof());
    // The state follows the last read: a request for 0 bytes is met in full and clears the failure
    // left by the short read before it.
    stream.read(buffer, 0);
    EXPECT_TRUE(stream.good()) << "reading nothing succeeds";
    // The second argument of seek is the origin: 0 for the start, 1 for the current position, 2
    // for the end. Here 10 - 3 = 7, the three bytes read lead back to 10, and -2 from there gives
    // 8. A target before the start is refused.
    EXPECT_TRUE(stream.seek(-3, 2));
    stream.read(buffer, 3);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ("789", std::string(buffer, 3));
    EXPECT_TRUE(stream.seek(-2, 1));
    EXPECT_EQ(8, stream.tell());
    EXPECT_FALSE(stream.seek(-1, 0));
}

TEST(FileInputStream, MissingFileIsNotGoodAndDoesNothing)
{
    TempDir dir;
    FileInputStream stream(dir.file("missing").c_str(), SP());
    EXPECT_FALSE(stream.good());
    EXPECT_TRUE(stream.eof());
    // The dashes and the 5 further down are markers: they must survive, since a stream without a
    // file may not touch the caller's variables.
    char buffer[4] = {'-', '-', '-', '-'};
    stream.read(buffer, 4);
    // Unlike on an open file, a read of 0 bytes does not make this stream good again.
    stream.read(buffer, 0);
    EXPECT_FALSE(stream.good());
    EXPECT_EQ('-', buffer[0]);
    EXPECT_EQ(-1, stream.tell());
    EXPECT_FALSE(stream.seek(0, 0));
    int value = 5;
    stream.ascii_read_int(&value);
    EXPECT_EQ(5, value);
}

TEST(FileInputStream, DirectoryReadsNothing)
{
    TempDir dir;
    // The state is asked only after a read, so the test holds whether the system refuses to open a
    // directory for reading or refuses the read itself.
    FileInputStream stream(dir.make_dir("sub").c_str(), SP());
    char byte;
    stream.read(&byte, 1);
    EXPECT_FALSE(stream.good());
}

TEST(FileInputStream, ConvertsToHostOrderThroughTheFrontEnd)
{
    TempDir dir;
    const std::string path = dir.write_file("data", std::string("\1\2\3\4\x41\xC8", 6));
    // The front end takes over the stream made with new, so the test keeps no pointer to it and
    // never deletes it. Four of the six bytes form two I2 elements, the last two are left for get.
    InputStream in(new FileInputStream(path.c_str(), swapped_order(SP::I2)));
    char buffer[4];
    in.read(buffer, 4);
    EXPECT_EQ(std::string("\2\1\4\3", 4), std::string(buffer, 4));
    EXPECT_EQ(65, in.get());
    // get returns signed bytes: 0xC8 is 200, and 200 - 256 = -56. The next call returns -1 because
    // the data are used up, which fail confirms.
    EXPECT_EQ(-56, in.get());
    EXPECT_EQ(-1, in.get());
    EXPECT_TRUE(in.fail());
    EXPECT_STREQ(path.c_str(), in.name().c_str());
}

struct TextReadCase {
    const char* name;
    const char* text;
    // Chooses the method under test: ascii_read_float when true, ascii_read_int when false.
    bool real;
    double expected;  // the target starts at 99
    // State after the read. Text that is no number leaves the target alone but the stream good;
    // only running out of data makes it not good.
    bool good;
};

using case_rows::operator<<;

class TextReads : public testing::TestWithParam<TextReadCase> {};

TEST_P(TextReads, ReadOneNumber)
{
    const TextReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write_file("numbers", c.text);
    FileInputStream stream(path.c_str(), SP());
    if (c.real) {
        float value = 99;
        stream.ascii_read_float(&value);
        EXPECT_FLOAT_EQ(static_cast<float>(c.expected), value);
    } else {
        int value = 99;
        stream.ascii_read_int(&value);
        EXPECT_EQ(static_cast<int>(c.expected), value);
    }
    EXPECT_EQ(c.good, stream.good());
}

// Blanks and newlines before a number are skipped, and the reading stops behind it, so "  \n-7 8"
// yields -7. If nothing but blanks is left, the skipping runs into the end, which counts as the
// end of data and not as a bad number.
const TextReadCase kTextReads[] = {
    {"int", "42", false, 42, true},
    {"int_after_blanks", "  \n-7 8", false, -7, true},
    {"int_not_a_number", "abc", false, 99, true},
    {"int_at_the_end", "", false, 99, false},
    {"int_only_blanks_left", "  \n ", false, 99, false},
    {"real", "2.5", true, 2.5, true},
    {"real_exponent", "1e3", true, 1000, true},
    {"real_not_a_number", "x", true, 99, true},
    {"real_at_the_end", "", true, 99, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextReads, testing::ValuesIn(kTextReads), CaseName());

// Each read leaves the position right behind its number, so calls for int and float can be mixed
// freely. The last number, -4, touches the end of the file and still counts as a success; it takes
// one more read to turn the stream not good.
TEST(TextReads, FollowOneAnother)
{
    TempDir dir;
    const std::string path = dir.write_file("numbers", "12 3.5\n-4");
    FileInputStream stream(path.c_str(), SP());
    int first = 0;
    float second = 0;
    int third = 0;
    stream.ascii_read_int(&first);
    stream.ascii_read_float(&second);
    stream.ascii_read_int(&third);
    EXPECT_EQ(12, first);
    EXPECT_FLOAT_EQ(3.5f, second);
    EXPECT_EQ(-4, third);
    EXPECT_TRUE(stream.good());
    stream.ascii_read_int(&third);
    EXPECT_FALSE(stream.good());
}

TEST(TextReads, NeedBlockSizeOne)
{
    TempDir dir;
    const std::string path = dir.write_file("numbers", "12");
    FileInputStream stream(path.c_str(), with_block(4));
    int value = 0;
    // The raised cause starts with the stream's name and class, then the function. The second half
    // of the test catches the cause with raised_by instead, to compare message and function
    // separately.
    EXPECT_CAUSE(stream.ascii_read_int(&value),
                 path + "(StreamProperties)::ascii_read_int: ", "called whereas block size == 4 (!= 1)");
    float real = 0;
    const RaisedCause error = raised_by([&] { stream.ascii_read_float(&real); });
    EXPECT_EQ("called whereas block size == 4 (!= 1)", error.message);
    EXPECT_EQ("ascii_read_float", error.function);
    // The block size is checked before anything is read, so the target keeps its value.
    EXPECT_EQ(0, value);
}

// An origin other than 0, 1 or 2 ends the process with code 1 through an assertion on "false".
// EXPECT_EXIT runs the statement in a child process, so the test program itself goes on. The root
// directory serves as a path that needs no setup.
TEST(FileInputStreamDeathTest, KnowsThreeOrigins)
{
    EXPECT_EXIT(FileInputStream("/", SP()).seek(0, 3), testing::ExitedWithCode(1), assertion_pattern("false"));
}

// --- stdio buffers ------------------------------------------------------------------

struct BufferCase {
    const char* name;
    int block_size;
    // When true, the expected size is what stdio chooses for a plain file, measured at run time
    // because it depends on the system; when false, it is block_size itself.
    bool default_buffer;
};

class BlockSizeBuffers : public testing::TestWithParam<BufferCase> {};

// Measures the buffer that stdio picks by itself. The C library allocates it at the first
// transfer, so one byte must be moved before __fbufsize gives a useful answer. For "rb" the file
// must exist and hold at least one byte; "wb" creates or empties the file, which is why the caller
// passes a path of its own for it.
std::size_t default_buffer_size(const std::string& path, const char* mode)
{
    std::FILE* file = std::fopen(path.c_str(), mode);
    char byte = 0;
    if (mode[0] == 'r')
        EXPECT_EQ(1u, std::fread(&byte, 1, 1, file));
    else
        EXPECT_EQ(1u, std::fwrite(&byte, 1, 1, file));
    const std::size_t size = __fbufsize(file);
    std::fclose(file);
    return size;
}

TEST_P(BlockSizeBuffers, SizeTheStdioBuffer)
{
    const BufferCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write_file("data", std::string(100000, 'x'));
    const std::size_t expected_in = c.default_buffer ? default_buffer_size(path, "rb")
                                                     : static_cast<std::size_t>(c.block_size);
    const std::size_t expected_out = c.default_buffer ? default_buffer_size(dir.file("plain"), "wb")
                                                      : static_cast<std::size_t>(c.block_size);

    FileInputStream in(path.c_str(), with_block(c.block_size));
    // Less than the 100000 bytes of the file, so the read stays good, but enough to make stdio set
    // up its buffer. The size is therefore asked only after the transfer, for input and output
    // alike.
    char buffer[3000];
    in.read(buffer, sizeof buffer);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(expected_in, __fbufsize(in.file()));

    FileOutputStream out(dir.file("out").c_str(), with_block(c.block_size));
    out.write(buffer, sizeof buffer);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(expected_out, __fbufsize(out.file()));
}

// The size 1000 is no power of two and must appear exactly as given, without rounding. Block size
// 1 does not mean a buffer of one byte: it leaves stdio's own choice in place.
const BufferCase kBuffers[] = {
    {"block_4096", 4096, false},
    {"block_1000", 1000, false},
    {"block_65536", 65536, false},
    {"block_1_keeps_the_default", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Files, BlockSizeBuffers, testing::ValuesIn(kBuffers), CaseName());

// --- FileOutputStream ------------------------------------------------------------

TEST(FileOutputStream, WritesAndCountsThePosition)
{
    TempDir dir;
    const std::string path = dir.file("out");
    {
        // The inner block closes the stream before the file is read for the last time, so that the
        // final check also covers what closing writes.
        FileOutputStream stream(path.c_str(), SP());
        EXPECT_STREQ(path.c_str(), stream.name().c_str());
        EXPECT_FALSE(stream.is_fifo());
        stream.write("abc", 3);
        stream.write("de", 2);
        EXPECT_TRUE(stream.good());
        EXPECT_EQ(5, stream.written());
        stream.write("", 0);
        EXPECT_TRUE(stream.good()) << "writing nothing";
        EXPECT_EQ(5, stream.written());
        // Without the flush the five bytes could still sit in the stdio buffer, and reading the
        // file by its path would miss them.
        stream.flush();
        EXPECT_TRUE(stream.good());
        EXPECT_EQ("abcde", read_file(path));
        // A negative length turns the stream not good and adds nothing: the file still holds
        // "abcde" after closing.
        stream.write("x", -1);
        EXPECT_FALSE(stream.good());
    }
    EXPECT_EQ("abcde", read_file(path));
}

TEST(FileOutputStream, EmptiesAnExistingFile)
{
    TempDir dir;
    // The old contents are longer than the new on purpose: if opening did not empty the file,
    // writing three bytes would leave "new contents".
    const std::string path = dir.write_file("out", "old contents");
    {
        FileOutputStream stream(path.c_str(), SP());
        stream.write("new", 3);
    }
    EXPECT_EQ("new", read_file(path));
}

TEST(FileOutputStream, DoNotOpenIsGoodAndWritesNothing)
{
    TempDir dir;
    const std::string path = dir.file("never");
    // The third argument suppresses the opening. The stream then accepts writes and flushes and
    // stays good, but it counts nothing and creates no file, so good alone does not prove that
    // bytes went anywhere.
    FileOutputStream stream(path.c_str(), SP(), true);
    EXPECT_TRUE(stream.good());
    stream.write("abc", 3);
    stream.flush();
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(0, stream.written());
    EXPECT_FALSE(FilePath(path.c_str()).exists());
}

TEST(FileOutputStream, PathThatCannotBeCreated)
{
    TempDir dir;
    // Two different reasons for the failure: a parent directory that does not exist, and a path
    // that is itself a directory and so cannot be opened for writing.
    for (const std::string& path : {dir.file("missing/out"), dir.make_dir("sub")}) {
        FileOutputStream stream(path.c_str(), SP());
        EXPECT_FALSE(stream.good()) << path;
        EXPECT_TRUE(stream.bad()) << path;
        stream.write("abc", 3);
        stream.flush();
        EXPECT_EQ(0, stream.written()) << path;
    }
}

TEST(FileOutputStream, FullDeviceTurnsTheStreamBad)
{
    // On Linux this device opens normally and answers each write with "no space left", which gives
    // a real write error without filling a disk. When the error shows depends on when stdio passes
    // the bytes on.
    FileOutputStream large("/dev/full", SP());
    ASSERT_TRUE(large.good());
    const std::string block(100000, 'x');
    large.write(block.data(), static_cast<int>(block.size()));
    EXPECT_FALSE(large.good()) << "a block larger than the buffer goes out at once";

    FileOutputStream small("/dev/full", SP());
    small.write("abc", 3);
    EXPECT_TRUE(small.good()) << "still in the buffer";
    small.flush();
    EXPECT_FALSE(small.good()) << "the flush finds the device full";
}

// --- FIFO output -----------------------------------------------------------------

struct FifoCase {
    const char* name;
    int block_size;
    // Lengths of the writes in their order; 0 is allowed and must change neither the state nor the
    // count.
    std::vector<int> writes;
};

class FifoOutput : public testing::TestWithParam<FifoCase> {};

TEST_P(FifoOutput, CountsTheBytesSent)
{
    const FifoCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("pipe");
    // Checked before the thread starts: an early return with a running, unjoined thread would
    // terminate the whole program.
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    std::string received;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
    // thread of its own that starts before the stream is constructed. It reads until the writing
    // end is closed.
    std::thread reader([&] {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr)
            return;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            received.append(buffer, n);
        std::fclose(in);
    });
    std::string sent;
    {
        FileOutputStream stream(path.c_str(), with_block(c.block_size));
        EXPECT_TRUE(stream.is_fifo());
        int total = 0;
        for (int length : c.writes) {
            // The letter depends on the number of bytes sent so far, so blocks in the wrong order
            // would show: for the lengths 5, 0, 7, 1 the letters are a, f, f and m.
            const std::string block(static_cast<std::size_t>(length), static_cast<char>('a' + sent.size() % 26));
            stream.write(block.data(), length);
            sent += block;
            total += length;
            EXPECT_TRUE(stream.good()) << "after " << length << " bytes";
            EXPECT_EQ(total, stream.written());
        }
    }
    // Must come after the block that destroys the stream: the reader sees the end of data only
    // when the writing end closes, so joining earlier would wait forever. After the join, received
    // can be read without a lock.
    reader.join();
    EXPECT_EQ(sent, received);
}

// A write of 200000 bytes exceeds what a Linux pipe holds by default, so it can finish only while
// the reader drains the pipe. With a block size of 4096, bytes may wait in the buffer, yet written
// counts them at once. The row without writes still opens and closes the FIFO, which releases the
// reader.
const FifoCase kFifoCases[] = {
    {"blocks", 1, {5, 0, 7, 1}},
    {"larger_than_the_pipe", 1, {200000, 3}},
    {"own_buffer", 4096, {3000, 3000, 3000}},
    {"nothing", 1, {}},
};

INSTANTIATE_TEST_SUITE_P(Pipes, FifoOutput, testing::ValuesIn(kFifoCases), CaseName());

// --- FileInputOutputStream -----------------------------------------------------------

struct Transfer {
    enum Op { WRITE, READ } op;
    std::string bytes;  // written, or expected to be read (its size is the length)
    // -1 stands for the current position; the other negative offsets in the table, -7 and -2,
    // cannot be reached and make the transfer fail.
    long long offset;
    bool ok;
    // Value of last_position expected after this transfer. A successful write of at least one byte
    // sets it to the position behind its last byte; reads, empty writes and failed transfers leave
    // it as it was, 0 at the start.
    int last_position;
};

struct OffsetCase {
    const char* name;
    std::string initial;  // the file before; none when empty
    std::vector<Transfer> transfers;
    std::string expected;
};

Transfer write_at(const std::string& bytes, long long offset, bool ok, int last_position)
{
    return {Transfer::WRITE, bytes, offset, ok, last_position};
}

Transfer read_at(const std::string& bytes, long long offset, bool ok, int last_position)
{
    return {Transfer::READ, bytes, offset, ok, last_position};
}

// The bool is the shared flag of the stream. Each row runs with both values, since locking must
// not change where bytes land.
class WriteAtOffsets : public testing::TestWithParam<std::tuple<bool, OffsetCase>> {};

TEST_P(WriteAtOffsets, PlaceTheBytes)
{
    const OffsetCase& c = std::get<1>(GetParam());
    TempDir dir;
    const std::string path = c.initial.empty() ? dir.file("file") : dir.write_file("file", c.initial);
    {
        FileInputOutputStream stream(path.c_str(), SP(), std::get<0>(GetParam()));
        ASSERT_TRUE(stream.ok());
        for (std::size_t i = 0; i < c.transfers.size(); ++i) {
            const Transfer& t = c.transfers[i];
            const int length = static_cast<int>(t.bytes.size());
            if (t.op == Transfer::WRITE) {
                stream.write_at(t.bytes.data(), length, t.offset);
            } else {
                // Prefilled with dashes, so that bytes not delivered would show. The contents are
                // compared only when success is expected, because a short read may have filled
                // part of the buffer.
                std::string buffer(t.bytes.size(), '-');
                stream.read_at(&buffer[0], length, t.offset);
                if (t.ok) {
                    EXPECT_EQ(t.bytes, buffer) << "transfer " << i;
                }
            }
            EXPECT_EQ(t.ok, stream.ok()) << "transfer " << i;
            EXPECT_EQ(!t.ok, stream.fail()) << "transfer " << i;
            EXPECT_EQ(t.last_position, stream.last_position()) << "transfer " << i;
        }
    }
    EXPECT_EQ(c.expected, read_file(path));
}

// Writing beyond the end leaves a gap that reads as zero bytes: "abc" at 100 gives 100 zeros and
// ends at 103. An offset also moves the current position, so "x" at 2 is followed by "y" at 3.
// Reading 3 bytes at offset 1 of "abc" finds only 2 and fails.
const OffsetCase kOffsetCases[] = {
    {"offset_100_on_a_new_file", "", {write_at("abc", 100, true, 103)}, std::string(100, '\0') + "abc"},
    {"current_position", "", {write_at("ab", -1, true, 2), write_at("cd", -1, true, 4)}, "abcd"},
    {"overwrite_the_middle", "0123456789", {write_at("xy", 4, true, 6)}, "0123xy6789"},
    {"offset_then_current", "0123456789", {write_at("x", 2, true, 3), write_at("y", -1, true, 4)}, "01xy456789"},
    {"zero_bytes", "01", {write_at("", 1, true, 0)}, "01"},
    {"unreachable_offset_writes_nothing", "0123", {write_at("zz", -7, false, 0)}, "0123"},
    {"read_back",
     "",
     {write_at("hello", 3, true, 8), read_at("lo", 6, true, 8), read_at("", -1, true, 8)},
     std::string(3, '\0') + "hello"},
    {"read_at_current_position", "abcdef", {read_at("ab", -1, true, 0), read_at("cd", -1, true, 0)}, "abcdef"},
    {"read_past_the_end", "abc", {read_at("bcd", 1, false, 0)}, "abc"},
    {"read_at_unreachable_offset", "abc", {write_at("x", 1, true, 2), read_at("b", -2, false, 2)}, "axc"},
};

// Each row occurs twice, once per flag, and test names must be unique within a suite, so the flag
// goes into the name.
std::string offset_case_name(const testing::TestParamInfo<WriteAtOffsets::ParamType>& row)
{
    return std::string(std::get<0>(row.param) ? "shared_" : "unshared_") + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(Files, WriteAtOffsets, testing::Combine(testing::Bool(), testing::ValuesIn(kOffsetCases)),
                         offset_case_name);

TEST(FileInputOutputStream, CreatesTheFileForItsOwner)
{
    TempDir dir;
    const std::string path = dir.file("new");
    {
        FileInputOutputStream stream(path.c_str(), SP(), false);
        EXPECT_TRUE(stream.ok());
        EXPECT_STREQ(path.c_str(), stream.name().c_str());
        EXPECT_STREQ("StreamProperties", stream.class_name().c_str());
        EXPECT_EQ(0, stream.tell());
    }
    struct stat status;
    ASSERT_EQ(0, stat(path.c_str(), &status));
    // Only the permission bits are compared; the owner may read and write, and group and others
    // get nothing.
    EXPECT_EQ(static_cast<mode_t>(S_IRUSR | S_IWUSR), status.st_mode & 0777);
}

TEST(FileInputOutputStream, PathThatCannotBeOpened)
{
    TempDir dir;
    for (const std::string& path : {dir.file("missing/file"), dir.make_dir("sub")}) {
        FileInputOutputStream stream(path.c_str(), SP(), true);
        EXPECT_FALSE(stream.ok()) << path;
        EXPECT_TRUE(stream.fail()) << path;
        char buffer[2] = {'a', 'b'};
        stream.write_at(buffer, 2, 0);
        stream.read_at(buffer, 2, 0);
        // Even an empty write, here with the default offset, does not clear the failure of a
        // stream that has no descriptor.
        stream.write_at(buffer, 0);
        EXPECT_FALSE(stream.ok()) << path;
        EXPECT_EQ(-1, stream.tell()) << path;
        EXPECT_FALSE(stream.seek(0, 0)) << path;
    }
}

TEST(FileInputOutputStream, ConvertsBothWays)
{
    TempDir dir;
    const std::string path = dir.file("file");
    FileInputOutputStream stream(path.c_str(), swapped_order(SP::U4), false);
    const char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Each U4 element is reversed as a whole, so 1 2 3 4 reaches the file as 4 3 2 1. The file is
    // checked while the stream is still open and without a flush.
    stream.write_converted(data, 8, 0);
    // The byte 8 is spelled \x08 because 8 is no octal digit, so the short form used for 1 to 7
    // does not exist for it.
    EXPECT_EQ(std::string("\1\2\3\4\5\6\7\x08", 8), std::string(data, 8)) << "the caller's buffer stays";
    EXPECT_EQ(std::string("\4\3\2\1\x08\7\6\5", 8), read_file(path));
    char back[8];
    stream.read_converted(back, 8, 0);
    EXPECT_TRUE(stream.ok());
    EXPECT_EQ(std::string(data, 8), std::string(back, 8));
    // A single byte is less than one U4 element, yet it is accepted and moves the position to 8 +
    // 1 = 9.
    stream.write_converted("z", 1, 8);
    EXPECT_EQ(9, stream.last_position());
}

TEST(FileInputOutputStream, SeeksFromEachOrigin)
{
    TempDir dir;
    FileInputOutputStream stream(dir.write_file("file", "0123456789").c_str(), SP(), false);
    // The calls build on one another: 10 - 3 = 7 from the end, 7 - 2 = 5 from the current
    // position, then 1 from the start.
    EXPECT_TRUE(stream.seek(-3, 2));
    EXPECT_EQ(7, stream.tell());
    EXPECT_TRUE(stream.seek(-2, 1));
    EXPECT_EQ(5, stream.tell());
    EXPECT_TRUE(stream.seek(1, 0));
    EXPECT_EQ(1, stream.tell());
    EXPECT_FALSE(stream.seek(-1, 0));
}

TEST(FileInputOutputStreamDeathTest, KnowsThreeOrigins)
{
    TempDir dir;
    const std::string path = dir.file("file");
    EXPECT_EXIT(FileInputOutputStream(path.c_str(), SP(), false).seek(0, 3), testing::ExitedWithCode(1),
                assertion_pattern("false"));
}

// --- shared descriptor locks -----------------------------------------------------

TEST(DescriptorLocks, OneLockPerDescriptorForEveryThread)
{
    // Sized before the threads start and never resized, so each thread can store into its own
    // element without a lock.
    std::vector<ThreadSafe*> seen(8);
    std::vector<std::thread> threads;
    // All threads ask for the same descriptor number at about the same time, so the lock may have
    // to be created while others look for it. The index is captured by value because the loop goes
    // on changing it.
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = &FileInputOutputStream::descriptor_lock(1000); });
    for (std::thread& thread : threads)
        thread.join();
    for (ThreadSafe* lock : seen)
        EXPECT_EQ(&FileInputOutputStream::descriptor_lock(1000), lock);
    EXPECT_NE(&FileInputOutputStream::descriptor_lock(1000), &FileInputOutputStream::descriptor_lock(1001));
}

// Each thread positions and writes its own records through one shared stream:
// without one lock for all threads, another thread's seek between a seek and
// its write sends records to the wrong place.
TEST(DescriptorLocks, KeepEachSeekWithItsTransfer)
{
    constexpr int kThreads = 8;
    constexpr int kRecords = 400;
    constexpr int kSize = 16;
    TempDir dir;
    const std::string path = dir.file("records");
    std::string expected(static_cast<std::size_t>(kThreads * kRecords * kSize), '\0');
    {
        FileInputOutputStream stream(path.c_str(), SP(), true);
        ASSERT_TRUE(stream.is_shared());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&stream, t] {
                for (int i = 0; i < kRecords; ++i) {
                    const std::string record(kSize, static_cast<char>('A' + t));
                    // Records of the threads alternate in the file: record i of thread t has the
                    // index i * 8 + t, so record 3 of thread 2 is number 26 and starts at byte
                    // 416. No two threads share a record, which is why each can expect to read its
                    // own bytes back.
                    stream.write_at(record.data(), kSize, static_cast<long long>(i * kThreads + t) * kSize);
                    char check[kSize];
                    stream.read_at(check, kSize, static_cast<long long>(i * kThreads + t) * kSize);
                    if (std::string(check, kSize) != record)
                        ADD_FAILURE() << "thread " << t << " record " << i << " reads back wrong";
                }
            });
        }
        // Built while the threads still run, which is harmless because they never touch this
        // string. The whole file has 8 * 400 * 16 = 51200 bytes.
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kRecords; ++i)
                expected.replace(static_cast<std::size_t>((i * kThreads + t) * kSize), kSize, kSize,
                                 static_cast<char>('A' + t));
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_TRUE(stream.ok());
    }
    EXPECT_EQ(expected, read_file(path));
}

// Several shared streams, each with its own descriptor, opened and closed by
// several threads at once: every close runs under its descriptor's lock,
// also when a descriptor number comes back for another stream.
TEST(DescriptorLocks, StreamsOpenedAndClosedOnManyThreads)
{
    TempDir dir;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&dir, t] {
            const std::string path = dir.file("file" + std::to_string(t));
            for (int i = 0; i < 50; ++i) {
                // Opened and closed anew in each round. Opening must keep the contents, since
                // round i adds just the byte at offset i and the file has to hold all 50 in the
                // end.
                FileInputOutputStream stream(path.c_str(), SP(), true);
                const char byte = static_cast<char>('a' + i % 26);
                stream.write_at(&byte, 1, i);
                if (!stream.ok())
                    ADD_FAILURE() << "thread " << t << " write " << i;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::string expected;
    // Fifty letters: a to z, then a to x.
    for (int i = 0; i < 50; ++i)
        expected += static_cast<char>('a' + i % 26);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(expected, read_file(dir.file("file" + std::to_string(t))));
}

}  // namespace
