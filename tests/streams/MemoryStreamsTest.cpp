// The memory streams: the end-of-data rules shared by both input streams,
// copied and borrowed blocks, mapping, and the growing output block with
// the conversions of the internal output stream.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StreamsTestSupport.h"
#include "support/CaseName.h"
#include "sys/streams/BufferInputStream.h"
#include "sys/streams/BufferOutputStream.h"
#include "sys/streams/MappedBufferInputStream.h"

namespace {

using SP = StreamProperties;

// The array has eleven bytes with its terminator, but the streams are told a length of 10. The
// digit at index i is i, so expected data can be cut straight from the position reported by tell.
const char kTenBytes[] = "0123456789";

// The same ten bytes behind each kind of memory input stream.
enum class Kind { copied, borrowed, mapped };

// The copied and borrowed streams differ just in the third constructor argument. The caller owns
// the result. Properties that a stream refuses raise out of this function, which RefuseAByteSkip
// relies on.
std::unique_ptr<MemoryInputStream> make_stream(Kind kind, const StreamProperties& properties = SP())
{
    switch (kind) {
    case Kind::copied: return std::make_unique<BufferInputStream>(kTenBytes, 10, true, properties);
    case Kind::borrowed: return std::make_unique<BufferInputStream>(kTenBytes, 10, false, properties);
    case Kind::mapped: {
        // A mapped stream starts with no data and is not good until map has given it a block, a
        // length and a start position, here 0 to match the other two kinds.
        auto stream = std::make_unique<MappedBufferInputStream>(properties);
        stream->map(kTenBytes, 10, 0);
        return stream;
    }
    }
    // Each enumerator returns inside the switch. This line gives the function a result for a value
    // outside the enumeration.
    return nullptr;
}

// --- end-of-data rules --------------------------------------------------------

struct Step {
    enum Op { READ, SEEK, CLEAR_EOF } op;
    int a;  // read length, or seek offset
    int b;  // seek origin
    // Number of bytes by which a read must advance tell. The other two operations leave it 0 and
    // the test does not look at it for them.
    int delivered;
    // This and the two flags below describe the stream after the step, whatever the operation was.
    int tell;
    bool good;
    bool eof;
};

// The steps run in order on one stream, so each starts from the position and flags the previous
// one left. The name becomes part of a googletest name and must keep to letters, digits and
// underscores.
struct EofCase {
    const char* name;
    std::vector<Step> steps;
};

using case_rows::operator<<;

// For example, read(4, 2, 10, false, true) asks for 4 bytes at position 8, gets the last 2, stops
// at 10 and finds end-of-data set.
Step read(int length, int delivered, int tell, bool good, bool eof)
{
    return {Step::READ, length, 0, delivered, tell, good, eof};
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end: on ten bytes
// seek(-2, 2) lands on 8, and seek(2, 1) moves from 3 to 5.
Step seek(int offset, int origin, int tell, bool good, bool eof)
{
    return {Step::SEEK, offset, origin, 0, tell, good, eof};
}

// The flag must be clear afterwards, so it is fixed here. Whether the stream is good still depends
// on the position and has to be passed in.
Step clear_eof(int tell, bool good)
{
    return {Step::CLEAR_EOF, 0, 0, 0, tell, good, false};
}

// Three kinds times nine cases give 27 tests, which hold all the streams to one set of rules.
class EofRules : public testing::TestWithParam<std::tuple<Kind, EofCase>> {};

TEST_P(EofRules, Follow)
{
    const EofCase& c = std::get<1>(GetParam());
    auto stream = make_stream(std::get<0>(GetParam()));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // Taken before the step, because the number of delivered bytes is measured as the
        // difference between two tell results.
        const int before = stream->tell();
        char buffer[32];
        // The dash does not occur in the data, so a byte that was not written stays recognizable.
        // The longest read asks for 12 bytes, well within the 32.
        std::memset(buffer, '-', sizeof buffer);
        switch (s.op) {
        case Step::READ:
            stream->read(buffer, s.a);
            EXPECT_EQ(s.delivered, stream->tell() - before) << "step " << i;
            // The guard also keeps kTenBytes + before from being formed for positions outside the
            // array, such as 20 or -1, where nothing is delivered.
            if (s.delivered > 0) {
                EXPECT_EQ(std::string(kTenBytes + before, s.delivered), std::string(buffer, s.delivered))
                    << "step " << i;
            }
            EXPECT_EQ('-', buffer[s.delivered]) << "step " << i << ": nothing beyond the delivered bytes";
            break;
        // A seek to a position outside the data, such as 20 or -1, still returns true; good is
        // what turns false.
        case Step::SEEK: EXPECT_TRUE(stream->seek(s.a, s.b)) << "step " << i; break;
        case Step::CLEAR_EOF: stream->clear_eof(); break;
        }
        EXPECT_EQ(s.tell, stream->tell()) << "step " << i;
        EXPECT_EQ(s.good, stream->good()) << "step " << i;
        EXPECT_EQ(s.eof, stream->eof()) << "step " << i;
    }
}

// A read that asks for more than is left sets eof. Reading exactly to the end, as read(10) does,
// clears good but not eof. A seek back makes good true again yet leaves eof set, and reads then
// deliver 0 bytes until clear_eof. Zero and negative lengths change nothing.
const EofCase kEofCases[] = {
    {"reads_4_4_4_4",
     {read(4, 4, 4, true, false), read(4, 4, 8, true, false), read(4, 2, 10, false, true),
      read(4, 0, 10, false, true)}},
    {"exact_rest_leaves_eof_clear", {read(10, 10, 10, false, false), read(1, 0, 10, false, true)}},
    {"seek_back_keeps_eof",
     {read(12, 10, 10, false, true), seek(0, 0, 0, true, true), read(4, 0, 0, true, true), clear_eof(0, true),
      read(4, 4, 4, true, false)}},
    {"seek_from_end", {seek(-2, 2, 8, true, false), read(4, 2, 10, false, true)}},
    {"seek_past_end", {seek(20, 0, 20, false, false), read(1, 0, 20, false, true)}},
    {"seek_before_start", {seek(-1, 0, -1, false, false), read(1, 0, -1, false, true)}},
    {"seek_relative", {seek(3, 0, 3, true, false), seek(2, 1, 5, true, false), read(2, 2, 7, true, false)}},
    {"zero_length", {read(0, 0, 0, true, false)}},
    {"negative_length", {read(-3, 0, 0, true, false)}},
};

std::string eof_case_name(const testing::TestParamInfo<EofRules::ParamType>& row)
{
    // Indexed by the enumerator's value, so the order must follow Kind. A result looks like
    // borrowed_zero_length.
    static const char* const kinds[] = {"copied", "borrowed", "mapped"};
    return std::string(kinds[static_cast<int>(std::get<0>(row.param))]) + "_" + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(Memory, EofRules,
                         testing::Combine(testing::Values(Kind::copied, Kind::borrowed, Kind::mapped),
                                          testing::ValuesIn(kEofCases)),
                         eof_case_name);

// The suite of the parameterized tests is called Memory/EofRules, so this plain test can share the
// name without a clash.
TEST(EofRules, SeekBeyondThe32BitRangeIsRefusedAndNotGood)
{
    auto stream = make_stream(Kind::copied);
    // From position 10 an offset of INT_MAX would reach 2147483657, which does not fit in an int.
    // From 0 it would still fit.
    stream->seek(10, 0);
    EXPECT_FALSE(stream->seek(INT_MAX, 1));
    EXPECT_FALSE(stream->good());
    // INT_MIN is itself representable and is accepted. One step further back is refused, and tell
    // must stay where it was.
    EXPECT_TRUE(stream->seek(INT_MIN, 0));
    EXPECT_FALSE(stream->seek(-1, 1));
    EXPECT_EQ(INT_MIN, stream->tell());
    EXPECT_FALSE(stream->good());
    char byte;
    stream->read(&byte, 1);
    EXPECT_TRUE(stream->eof());
}

// --- blocks --------------------------------------------------------------------

TEST(BufferInputStream, CopiedBlockIsPrivateAndTerminated)
{
    // The array has no terminator, so a zero at index 4 of the stream's block has to come from the
    // copy.
    char data[4] = {'a', 'b', 'c', 'd'};
    BufferInputStream stream(data, 4, true, SP());
    EXPECT_TRUE(stream.owns_data());
    EXPECT_NE(data, stream.data());
    EXPECT_EQ('\0', stream.data()[4]);
    // Changing the source after construction separates the two modes: the copy still reads 'a',
    // while the borrowed block in the next test shows the new 'x'.
    data[0] = 'x';
    char byte;
    stream.read(&byte, 1);
    EXPECT_EQ('a', byte);
}

// A borrowed block must outlive its stream, since reads go to the caller's memory. Nothing past
// its length may be touched, so no terminator is checked here.
TEST(BufferInputStream, BorrowedBlockIsUsedInPlace)
{
    char data[4] = {'a', 'b', 'c', 'd'};
    BufferInputStream stream(data, 4, false, SP());
    EXPECT_FALSE(stream.owns_data());
    EXPECT_EQ(data, stream.data());
    data[0] = 'x';
    char byte;
    stream.read(&byte, 1);
    EXPECT_EQ('x', byte);
}

// The name is built from the length, while class_name still answers with the name of the
// properties class.
TEST(BufferInputStream, NamedAfterItsSize)
{
    const char data[16] = {};
    BufferInputStream stream(data, 16, false, SP());
    EXPECT_STREQ("[input buffer, size 16]", stream.name().c_str());
    EXPECT_STREQ("StreamProperties", stream.class_name().c_str());
}

TEST(BufferInputStream, ConvertsElementsToHostOrder)
{
    SP properties;
    // Taking the order opposite to the host's forces a swap on either kind of machine, so one
    // expected result serves both.
    properties.set_properties(SP::I2, host_is_big_endian ? SP::ORDER_LITTLE_ENDIAN : SP::ORDER_BIG_ENDIAN, 1, 0);
    const unsigned char data[] = {1, 2, 3, 4, 5};
    BufferInputStream stream(data, 5, false, properties);
    unsigned char buffer[5];
    stream.read_converted(buffer, 5);
    // Two whole pairs are reversed; the fifth byte is half an element and passes through
    // unchanged.
    const unsigned char expected[] = {2, 1, 4, 3, 5};
    EXPECT_EQ(0, std::memcmp(expected, buffer, 5));
}

TEST(MappedBufferInputStream, ReadsFromTheMappedPosition)
{
    const unsigned char data[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The braces matter: with parentheses this line would declare a function instead of a stream.
    MappedBufferInputStream stream{SP()};
    EXPECT_EQ(0, stream.tell());
    EXPECT_FALSE(stream.good()) << "nothing mapped";
    // The third argument is the start position, so the first read begins with byte 2 and the
    // second goes on at 4.
    stream.map(data, 8, 2);
    unsigned char buffer[2];
    stream.read(buffer, 2);
    EXPECT_EQ(2, buffer[0]);
    EXPECT_EQ(3, buffer[1]);
    stream.read(buffer, 2);
    EXPECT_EQ(4, buffer[0]);
    EXPECT_EQ(5, buffer[1]);
    EXPECT_STREQ("StreamProperties", stream.class_name().c_str());
}

// Every memory input stream refuses a byte skip; the copied block must not
// leak when its constructor raises (the address sanitizer's leak check).
TEST(MemoryInputStreams, RefuseAByteSkip)
{
    SP properties;
    // All properties but the skip of 4 are harmless defaults, so the skip is what causes the
    // refusal.
    properties.set_properties(SP::I1, 1, 1, 4);
    for (Kind kind : {Kind::copied, Kind::borrowed, Kind::mapped}) {
        const RaisedCause error = raised_by([&] { make_stream(kind, properties); });
        EXPECT_TRUE(error.raised);
        EXPECT_EQ("Byteskip not supported", error.message);
    }
}

TEST(MemoryInputStreamsDeathTest, OfferNoTextReadsAndKnowThreeOrigins)
{
    // Each statement runs in a child process that must end with status 1 and print the failed
    // assertion.
    EXPECT_EXIT(
        {
            int value;
            make_stream(Kind::copied)->ascii_read_int(&value);
        },
        testing::ExitedWithCode(1), assertion_pattern("false"));
    EXPECT_EXIT(
        {
            float value;
            make_stream(Kind::mapped)->ascii_read_float(&value);
        },
        testing::ExitedWithCode(1), assertion_pattern("false"));
    EXPECT_EXIT(make_stream(Kind::borrowed)->seek(0, 3), testing::ExitedWithCode(1), assertion_pattern("false"));
    EXPECT_EXIT(BufferInputStream(kTenBytes, -1, true, SP()), testing::ExitedWithCode(1),
                assertion_pattern("length >= 0"));
}

// --- the output block and the writes of the internal output stream ------------

std::string contents(const BufferOutputStream& stream)
{
    // The block pointer is null before the first write and after flush. The explicit length keeps
    // zero bytes inside the contents.
    return std::string(stream.m_data == nullptr ? "" : stream.m_data, static_cast<std::size_t>(stream.m_length));
}

// Gives the byte order the host does not have, so converted writes produce the same bytes on every
// machine.
SP swapped_order(int type)
{
    SP properties;
    properties.set_properties(type, host_is_big_endian ? SP::ORDER_LITTLE_ENDIAN : SP::ORDER_BIG_ENDIAN, 1, 0);
    return properties;
}

TEST(BufferOutputStream, CollectsAndCounts)
{
    BufferOutputStream stream{SP()};
    EXPECT_STREQ("[output buffer]", stream.name().c_str());
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(nullptr, stream.m_data);
    stream.write("abc", 3);
    stream.write("de", 2);
    EXPECT_EQ("abcde", contents(stream));
    EXPECT_EQ(5, stream.written());
    stream.write("", 0);
    // A negative length counts as nothing to write: neither the block, the count nor the state
    // changes.
    stream.write("x", -1);
    EXPECT_EQ("abcde", contents(stream)) << "writing nothing keeps the block";
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(5, stream.written());
    stream.flush();
    EXPECT_EQ(nullptr, stream.m_data);
    EXPECT_EQ(0, stream.m_length);
    EXPECT_EQ(5, stream.written()) << "flush releases the bytes, not the count";
    stream.write("f", 1);
    EXPECT_EQ("f", contents(stream));
}

TEST(BufferOutputStream, BlockThatCannotGrowKeepsItsBytes)
{
    BufferOutputStream stream{SP()};
    stream.write("ab", 2);
    // 2 + INT_MAX exceeds an int, so the write must fail before it reads the source, which holds
    // just a few bytes. The count stops at INT_MAX instead of wrapping.
    stream.write("never read", INT_MAX);
    EXPECT_FALSE(stream.good());
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ("ab", contents(stream));
    EXPECT_EQ(INT_MAX, stream.written()) << "the count grows as far as it can";
}

TEST(InternalOutputStream, ConvertedWritesLeaveTheCallersBuffer)
{
    BufferOutputStream stream{swapped_order(SP::I2)};
    char data[6] = {1, 2, 3, 4, 5, 6};
    stream.write_converted(data, 6);
    EXPECT_EQ(std::string("\2\1\4\3\6\5", 6), contents(stream));
    EXPECT_EQ(std::string("\1\2\3\4\5\6", 6), std::string(data, 6));
}

// The unnamed namespace keeps this type apart from the different WriteCase in
// StreamPropertiesTest.cpp.
struct WriteCase {
    const char* name;
    int type;
    bool swapped;
    // Takes the base class, so the cases use the shared writes and the output block merely
    // collects the result.
    std::function<void(InternalOutputStream&)> write;
    const char* expected;
};

class TextWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(TextWrites, Produce)
{
    const WriteCase& c = GetParam();
    SP properties = swapped_order(c.type);
    // The element type stays, but an unspecified order means no conversion takes place.
    if (!c.swapped)
        properties.set_byte_order(SP::ORDER_UNSPECIFIED);
    BufferOutputStream stream(properties);
    c.write(stream);
    EXPECT_EQ(c.expected, contents(stream));
}

// write_text and write_formatted convert by element, so "abcd" in pairs becomes "badc"; write_raw
// and write_char pass bytes through. Precision counts significant digits, not decimals: 3 turns
// 3.14159265 into "3.14", and 1 still gives "0.1".
const WriteCase kTextWrites[] = {
    {"text_converted", SP::I2, true, [](InternalOutputStream& s) { s.write_text("abcd"); }, "badc"},
    {"text_plain", SP::I2, false, [](InternalOutputStream& s) { s.write_text("abcd"); }, "abcd"},
    {"raw_never_converted", SP::I2, true, [](InternalOutputStream& s) { s.write_raw("abcd"); }, "abcd"},
    {"char_never_converted", SP::I4, true,
     [](InternalOutputStream& s) {
         s.write_char('a');
         s.write_char('b');
     },
     "ab"},
    {"int_decimal", SP::I1, false, [](InternalOutputStream& s) { s.write_int(-42); }, "-42"},
    {"real_default_precision", SP::I1, false, [](InternalOutputStream& s) { s.write_real(0.1f); }, "0.1"},
    {"real_six_digits_by_default", SP::I1, false, [](InternalOutputStream& s) { s.write_real(3.14159265f); },
     "3.14159"},
    {"real_with_precision", SP::I1, false,
     [](InternalOutputStream& s) {
         s.set_precision(3);
         s.write_real(3.14159265f);
     },
     "3.14"},
    {"real_one_digit", SP::I1, false,
     [](InternalOutputStream& s) {
         s.set_precision(1);
         s.write_real(0.1f);
     },
     "0.1"},
    {"formatted", SP::I1, false,
     [](InternalOutputStream& s) { s.write_formatted([](std::ostream& out) { out << "x=" << 12; }); }, "x=12"},
    {"formatted_converted", SP::U2, true,
     [](InternalOutputStream& s) { s.write_formatted([](std::ostream& out) { out << "wxyz"; }); }, "xwzy"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextWrites, testing::ValuesIn(kTextWrites), CaseName());

// The value -1 stands for no precision set; reals then come out with six significant digits, as
// the cases above show.
TEST(InternalOutputStream, PrecisionStartsUnset)
{
    BufferOutputStream stream{SP()};
    EXPECT_EQ(-1, stream.precision());
    stream.set_precision(4);
    EXPECT_EQ(4, stream.precision());
}

TEST(InternalOutputStreamDeathTest, PrecisionMustBePositive)
{
    EXPECT_EXIT(BufferOutputStream{SP()}.set_precision(0), testing::ExitedWithCode(1), assertion_pattern("prec > 0"));
}

}  // namespace
