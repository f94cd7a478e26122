// File: both back ends, byte orders, the sticky error flag, sizes and paths.
#include "files/File.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/TempDir.h"

namespace {

// One row of the parameter table. The flag goes straight to the File constructor, where true
// selects the gzip back end and false the plain one.
struct Backend {
    std::string name;
    bool compressed;
};

using case_rows::operator<<;

// gtest builds a new fixture object for every test and row, so each run has its own dir and may
// reuse names such as "data". Tests create input with make() and then read it through a second
// File built with the same flag.
class FileBackends : public testing::TestWithParam<Backend> {
protected:
    TempDir dir;

    // Writes the bytes through the back end under test.
    void make(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        File file(GetParam().compressed);
        // ASSERT macros expand to a bare return, so a helper that uses them has to return void.
        ASSERT_TRUE(file.open(name, dir.path().c_str(), "wb"));
        file.write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        file.close();
        // Checked after close() because buffered bytes may reach the disk only then; a check
        // before it could miss a failed write.
        ASSERT_FALSE(file.failed());
    }
};

TEST_P(FileBackends, ReadsBothByteOrders)
{
    make("data", {1, 2, 1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 0xFE});
    File file(GetParam().compressed);
    ASSERT_TRUE(file.open("data", dir.path().c_str(), "rb"));
    // The bytes 1, 2 give 1 * 256 + 2 = 258 with the high byte first, and 1 + 2 * 256 = 513 with
    // the low byte first. The reads below run straight through the 13 bytes, so one of the wrong
    // width would shift all that follow.
    EXPECT_EQ(258, file.readWordBE());
    EXPECT_EQ(513, file.readWordLE());
    EXPECT_EQ(0x01020304u, file.readLongBE());
    EXPECT_EQ(0x04030201u, file.readLongLE());
    EXPECT_EQ(0xFE, file.readByte());
    EXPECT_FALSE(file.failed());
}

TEST_P(FileBackends, WritesBigEndianMostSignificantFirst)
{
    {
        // No close() here: the end of the block destroys the File, and the read below relies on
        // the destructor having written everything out.
        File file(GetParam().compressed);
        ASSERT_TRUE(file.open("out", dir.path().c_str(), "wb"));
        file.writeLongBE(0x01020304);
        file.writeWordBE(0xA0B0);
        file.writeByte(0x7F);
        EXPECT_FALSE(file.failed());
    }
    // Read back with zlib directly: it reads plain files unchanged.
    gzFile raw = gzopen(dir.file("out").c_str(), "rb");
    ASSERT_NE(nullptr, raw);
    std::uint8_t bytes[8] = {};
    // Asks for 8 bytes where 7 were written, so a stray extra byte would show up in the count.
    EXPECT_EQ(7, gzread(raw, bytes, sizeof bytes));
    gzclose(raw);
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 0xA0, 0xB0, 0x7F}), std::vector<std::uint8_t>(bytes, bytes + 7));
    std::uint8_t magic[2] = {};
    FILE* onDisk = std::fopen(dir.file("out").c_str(), "rb");
    ASSERT_NE(nullptr, onDisk);
    EXPECT_EQ(2u, std::fread(magic, 1, 2, onDisk));
    std::fclose(onDisk);
    // The plain file starts with the data itself, 1 and 2, so the magic test is false there and
    // matches the flag.
    EXPECT_EQ(GetParam().compressed, magic[0] == 0x1F && magic[1] == 0x8B) << "gzip magic";
}

TEST_P(FileBackends, ShortReadSetsStickyErrorUntilNextOpen)
{
    make("short", {9, 8, 7});
    File file(GetParam().compressed);
    ASSERT_TRUE(file.open("short", dir.path().c_str(), "rb"));
    // Filled with 1, a value the file does not hold, so untouched places can be told from
    // delivered ones.
    std::uint8_t buffer[6] = {1, 1, 1, 1, 1, 1};
    file.read(buffer, 6);
    EXPECT_TRUE(file.failed());
    EXPECT_EQ((std::vector<std::uint8_t>{9, 8, 7, 1, 1, 1}), std::vector<std::uint8_t>(buffer, buffer + 6))
        << "bytes not delivered stay as they were";
    EXPECT_EQ(0, file.readByte()) << "a byte past the end reads as 0";
    EXPECT_TRUE(file.failed());
    file.close();
    EXPECT_TRUE(file.failed()) << "close keeps the flag";
    EXPECT_EQ(0, file.readByte()) << "closed handle";
    EXPECT_EQ(0, file.getSize()) << "closed handle";
    ASSERT_TRUE(file.open("short", dir.path().c_str(), "rb"));
    EXPECT_FALSE(file.failed());
}

TEST_P(FileBackends, SizeLeavesThePositionWhereItWas)
{
    // The repeating pattern gives neighbouring offsets different values: 10001 % 7 is 5 and 10002
    // % 7 is 6. A position that getSize() moved by even one byte would be noticed.
    std::vector<std::uint8_t> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 7);
    make("sized", bytes);
    File file(GetParam().compressed);
    ASSERT_TRUE(file.open("sized", dir.path().c_str(), "rb"));
    file.seek(10001);
    EXPECT_EQ(20000, file.getSize()) << "the uncompressed length for gzip";
    EXPECT_EQ(10001 % 7, file.readByte());
    EXPECT_EQ(20000, file.getSize());
    EXPECT_EQ(10002 % 7, file.readByte());
    EXPECT_FALSE(file.failed());
}

TEST_P(FileBackends, SizeWhileWritingIsWhatWasWritten)
{
    File file(GetParam().compressed);
    ASSERT_TRUE(file.open("growing", dir.path().c_str(), "wb"));
    const std::vector<std::uint8_t> bytes(3000, 5);
    file.write(bytes.data(), 3000);
    // The file is still open, so the size has to include bytes that may not have reached the disk
    // yet.
    EXPECT_EQ(3000, file.getSize());
    file.writeByte(6);
    EXPECT_EQ(3001, file.getSize());
    file.close();
    EXPECT_FALSE(file.failed());
}

TEST_P(FileBackends, JoinsDirectoryAndName)
{
    ASSERT_EQ(0, mkdir(dir.file("music").c_str(), 0755));
    make("music/song.mod", {1});
    File file(GetParam().compressed);
    EXPECT_TRUE(file.open("song.mod", dir.file("music").c_str(), "rb"));
    // The file exists only under "music", so this fails unless the directory argument is really
    // used.
    EXPECT_FALSE(file.open("song.mod", dir.path().c_str(), "rb"));
    ASSERT_EQ(0, chdir(dir.file("music").c_str()));
    EXPECT_TRUE(file.open("song.mod", ".", "rb"));
    EXPECT_EQ(1, file.readByte());
    EXPECT_TRUE(file.open("song.mod", "", "rb"));
    EXPECT_EQ(1, file.readByte());
    // The working directory belongs to the whole process, so the test steps out of its temporary
    // directory before later tests run.
    ASSERT_EQ(0, chdir("/"));
}

TEST_P(FileBackends, OpeningAnotherFileClosesTheFirst)
{
    File file(GetParam().compressed);
    ASSERT_TRUE(file.open("first", dir.path().c_str(), "wb"));
    file.writeLongBE(0x11223344);
    // make() works with a File of its own, so "first" stays open in file until the next open()
    // replaces it.
    make("second", {2});
    ASSERT_TRUE(file.open("second", dir.path().c_str(), "rb"));
    EXPECT_EQ(2, file.readByte());
    // Closed means written out: the first file holds its four bytes now.
    File check(GetParam().compressed);
    ASSERT_TRUE(check.open("first", dir.path().c_str(), "rb"));
    EXPECT_EQ(0x11223344u, check.readLongBE());
    EXPECT_FALSE(check.failed());
}

TEST_P(FileBackends, MissingFileAndDirectoryAsFile)
{
    File file(GetParam().compressed);
    EXPECT_FALSE(file.open("absent", dir.path().c_str(), "rb"));
    EXPECT_FALSE(file.failed()) << "opening reports only through its result";
    ASSERT_EQ(0, mkdir(dir.file("adir").c_str(), 0755));
    // The system refuses to open a directory for writing, whichever back end asks.
    EXPECT_FALSE(file.open("adir", dir.path().c_str(), "wb"));
    // A directory opens for reading on this platform, but yields no bytes.
    if (file.open("adir", dir.path().c_str(), "rb")) {
        file.readByte();
        EXPECT_TRUE(file.failed());
    }
}

TEST_P(FileBackends, FullDeviceFailsAtTheLatestOnClose)
{
    File file(GetParam().compressed);
    // On Linux, /dev/full accepts the open but fails every write with "no space left".
    ASSERT_TRUE(file.open("full", "/dev", "wb"));
    const std::vector<std::uint8_t> bytes(100, 1);
    // So few bytes can sit in a buffer without an error, which is why the flag is checked only
    // after close().
    file.write(bytes.data(), 100);
    file.close();
    EXPECT_TRUE(file.failed()) << "buffered bytes that cannot be written are a failure";
}

TEST_P(FileBackends, NegativeCountIsAFailedTransfer)
{
    make("data", {1, 2});
    File file(GetParam().compressed);
    ASSERT_TRUE(file.open("data", dir.path().c_str(), "rb"));
    std::uint8_t buffer[2] = {};
    // The file has bytes left and the buffer has room, so only the count can cause the failure.
    file.read(buffer, -1);
    EXPECT_TRUE(file.failed());
}

// Runs every TEST_P above twice, once for each row.
INSTANTIATE_TEST_SUITE_P(Both, FileBackends, testing::Values(Backend{"plain", false}, Backend{"gzip", true}),
                         CaseName());

TEST(FileGzip, ReadsUncompressedLengthOfRealGzipData)
{
    TempDir dir;
    // Written by zlib directly at its highest level, so the expected length does not depend on
    // File's own writing.
    gzFile raw = gzopen(dir.file("big.gz").c_str(), "wb9");
    ASSERT_NE(nullptr, raw);
    std::vector<char> zeros(100000, 0);
    ASSERT_EQ(100000, gzwrite(raw, zeros.data(), 100000));
    gzclose(raw);
    File file(true);
    ASSERT_TRUE(file.open("big.gz", dir.path().c_str(), "rb"));
    EXPECT_EQ(100000, file.getSize());
    struct stat status;
    ASSERT_EQ(0, stat(dir.file("big.gz").c_str(), &status));
    EXPECT_LT(status.st_size, 1000) << "the data really is compressed";
    File plain(false);
    ASSERT_TRUE(plain.open("big.gz", dir.path().c_str(), "rb"));
    EXPECT_EQ(status.st_size, plain.getSize()) << "the plain back end reads the bytes as they are";
}

// A length past 32 bits is whole, and the position stays where it was: a
// sparse file of 3 GiB, its blocks never written.
TEST(FilePlain, SizeOfThreeGibibytes)
{
    TempDir dir;
    const int fd = open(dir.file("large").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 3 << 30 is 3221225472, above the signed 32-bit maximum of 2147483647, so the shift needs the
    // LL suffix.
    ASSERT_EQ(0, ftruncate(fd, 3LL << 30));
    // Puts the one non-zero byte at offset 7. The rest of the hole reads as 0, so getting 0x2A
    // after getSize() shows that the position is still 7.
    ASSERT_EQ(1, pwrite(fd, "\x2A", 1, 7));
    close(fd);
    File file(false);
    ASSERT_TRUE(file.open("large", dir.path().c_str(), "rb"));
    file.seek(7);
    EXPECT_EQ(3LL << 30, file.getSize());
    EXPECT_EQ(0x2A, file.readByte());
}

}  // namespace
