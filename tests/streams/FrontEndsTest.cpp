// The input and output front ends: forwarding, conversion, ownership and the
// assertion texts of every check.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "StreamsTestSupport.h"
#include "support/CaseName.h"
#include "sys/streams/BufferInputStream.h"
#include "sys/streams/BufferOutputStream.h"
#include "sys/streams/InputStream.h"
#include "sys/streams/OutputStream.h"

namespace {

using SP = StreamProperties;

// The result is meant to be handed to an InputStream, which takes it over. The length is passed
// explicitly, so the block may contain any byte value and need not end in a zero.
InternalInputStream* memory_input(const char* bytes, int length, const SP& properties = SP())
{
    return new BufferInputStream(bytes, length, true, properties);
}

// The opposite of the host's order, so that conversion changes the bytes wherever the test runs.
SP swapped_order(int type)
{
    SP properties;
    properties.set_properties(type, host_is_big_endian ? SP::ORDER_LITTLE_ENDIAN : SP::ORDER_BIG_ENDIAN, 1, 0);
    return properties;
}

// The stream has no block while it holds nothing, for example after a flush, and a std::string may
// not be built from a null pointer. Using the stored length keeps zero bytes in the result.
std::string contents(const BufferOutputStream& stream)
{
    return std::string(stream.m_data == nullptr ? "" : stream.m_data, static_cast<std::size_t>(stream.m_length));
}

// --- input ------------------------------------------------------------------------

TEST(InputStream, GetReadsSignedBytesAndMinusOneAtTheEnd)
{
    // 0xC8 comes back as 200 - 256 = -56 and 0xFF as 255 - 256 = -1. A caller that loops until -1
    // would therefore stop too early on such data; it has to ask fail after the call.
    InputStream in(memory_input("\x41\xC8\xFF", 3));
    EXPECT_EQ(65, in.get());
    EXPECT_EQ(-56, in.get());
    EXPECT_EQ(-1, in.get()) << "a byte 0xFF reads like the end";
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(-1, in.get());
    EXPECT_TRUE(in.fail());
}

TEST(InputStream, ReadConvertsToHostOrder)
{
    InputStream in(memory_input("\1\2\3\4", 4, swapped_order(SP::U2)));
    char buffer[4];
    in.read(buffer, 4);
    EXPECT_EQ(std::string("\2\1\4\3", 4), std::string(buffer, 4));
}

TEST(InputStream, PositionsLikeItsStream)
{
    InputStream in(memory_input("abcdef", 6));
    // Two before the end of six bytes is position 4, the letter e. The get moves on to 5, so the
    // rewind that follows has something to undo.
    EXPECT_TRUE(in.seek(-2, 2));
    EXPECT_EQ(4, in.tell());
    EXPECT_EQ('e', in.get());
    EXPECT_TRUE(in.rewind());
    EXPECT_EQ(0, in.tell());
    EXPECT_EQ('a', in.get());
}

TEST(InputStream, NameAndMaskForwarded)
{
    InputStream in(memory_input("ab", 2));
    // Until a name is set, the stream describes itself by its kind and size.
    EXPECT_STREQ("[input buffer, size 2]", in.name().c_str());
    in.set_name("data");
    EXPECT_STREQ("data", in.name().c_str());
    EXPECT_STREQ("data", in.internal_stream().name().c_str());
    // The mask lists the types the stream accepts, so it is set to include I2 before I2 is chosen.
    in.set_format_mask(SP::I2 | SP::I1);
    EXPECT_EQ(SP::I2 | SP::I1, in.format_mask());
    in.set_data_format(SP::I2);
    EXPECT_EQ(SP::I2, in.internal_stream().data_format());
}

TEST(InputStream, CloseTwiceIsHarmless)
{
    InputStream in(memory_input("ab", 2));
    EXPECT_TRUE(in.is_open());
    in.close();
    in.close();
    EXPECT_FALSE(in.is_open());
    // open answers whether the new stream is good, not whether it was attached: an empty block is
    // attached all the same, and is_open says so. Opening again is allowed here only because close
    // has detached the first stream.
    EXPECT_FALSE(in.open(memory_input("", 0))) << "an empty block is not good";
    EXPECT_TRUE(in.is_open());
}

TEST(InputStream, OpenAttachesAndAnswersGood)
{
    InputStream in;
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.open(memory_input("ab", 2)));
    EXPECT_EQ('a', in.get());
}

TEST(InputStream, CopyPropertiesTakesEverything)
{
    InputStream in(memory_input("ab", 2));
    SP properties;
    properties.set_name("copied");
    properties.set_debug_level(0x8000);
    // The mask contains U2, the type set next; the front end refuses properties whose type its
    // stream does not support. The element size of 2 checked below follows from that type.
    properties.set_format_mask(SP::I2 | SP::U2);
    properties.set_properties(SP::U2, SP::ORDER_BIG_ENDIAN, 1, 0);
    in.copy_properties(properties);
    const InternalInputStream& stream = in.internal_stream();
    EXPECT_STREQ("copied", stream.name().c_str());
    EXPECT_EQ(0x8000, stream.debug_level());
    EXPECT_EQ(SP::I2 | SP::U2, stream.format_mask());
    EXPECT_EQ(SP::U2, stream.data_format());
    EXPECT_EQ(2, stream.element_size());
    EXPECT_EQ(SP::ORDER_BIG_ENDIAN, stream.byte_order());
}

TEST(InputStream, CopyPropertiesChecksTheTypeFirst)
{
    InputStream in(memory_input("ab", 2));
    in.set_format_mask(SP::I1);
    SP properties;
    properties.set_name("copied");
    properties.set_properties(SP::R4, SP::ORDER_BIG_ENDIAN, 1, 0);
    // The stream accepts only I1 (mask 0x1), while the properties carry R4 (0x40). The type is
    // checked before the first property is copied, so a refused call leaves name, mask and byte
    // order as they were.
    const RaisedCause error = raised_by([&] { in.copy_properties(properties); });
    EXPECT_EQ("Format \"R4\" is unsupported by this stream (mask 0x1, dataformat 0x40)", error.message);
    EXPECT_STREQ("[input buffer, size 2]", in.name().c_str()) << "nothing copied";
    EXPECT_EQ(SP::I1, in.format_mask());
    EXPECT_EQ(SP::ORDER_UNSPECIFIED, in.internal_stream().byte_order());
}

// --- output -----------------------------------------------------------------------

TEST(OutputStream, WriteConvertsAndCounts)
{
    // The front end owns the buffer stream; this pointer only serves to look inside and is valid
    // as long as out keeps the stream attached.
    auto* buffer = new BufferOutputStream(swapped_order(SP::I2));
    OutputStream out(buffer);
    out.write("\1\2\3\4", 4);
    // The end mark is the single byte 0xFF. It is half an I2 element and goes out unconverted, so
    // the count is 4 + 1 = 5.
    out.write_end_mark();
    EXPECT_EQ(std::string("\2\1\4\3\xFF", 5), contents(*buffer));
    EXPECT_EQ(5, out.written());
    EXPECT_TRUE(out.good());
    EXPECT_FALSE(out.fail());
    EXPECT_STREQ("[output buffer]", out.name().c_str());
}

TEST(OutputStream, TextWritesThroughTheInternalStream)
{
    auto* buffer = new BufferOutputStream(SP());
    OutputStream out(buffer);
    // The precision counts significant digits, not decimals: with 2, the value 1.234 is written as
    // 1.2.
    out.set_precision(2);
    out.internal_stream().write_real(1.234f);
    out.internal_stream().write_char(' ');
    out.internal_stream().write_int(7);
    EXPECT_EQ("1.2 7", contents(*buffer));
    out.flush();
    // Flushing drops the collected bytes along with their block, so the text has to be compared
    // before it.
    EXPECT_EQ(nullptr, buffer->m_data);
}

TEST(OutputStream, WriteOnAStreamThatIsNotGoodDoesNothing)
{
    auto* buffer = new BufferOutputStream(SP());
    OutputStream out(buffer);
    out.write("ab", 2);
    // The 2 bytes held plus INT_MAX more cannot be counted in an int, so the write must fail
    // before it reads the source, which is far shorter than the length claims.
    out.write("never read", INT_MAX);
    ASSERT_FALSE(out.good());
    EXPECT_TRUE(out.fail());
    // Capturing starts after the failing write, so it covers just the later one, which must be
    // dropped without any message.
    testing::internal::CaptureStderr();
    out.write("cd", 2);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("ab", contents(*buffer));
}

TEST(OutputStream, CloseTwiceIsHarmless)
{
    OutputStream out(new BufferOutputStream(SP()));
    out.close();
    out.close();
    EXPECT_FALSE(out.is_open());
    // A closed front end can be used again, and the settings that follow go to the newly attached
    // stream.
    EXPECT_TRUE(out.open(new BufferOutputStream(SP())));
    out.set_format_mask(SP::U4);
    EXPECT_EQ(SP::U4, out.format_mask());
    out.set_data_format(SP::U4);
    EXPECT_EQ(SP::U4, out.internal_stream().data_format());
    out.set_name("named");
    EXPECT_STREQ("named", out.name().c_str());
}

// --- the checks -----------------------------------------------------------------

struct CheckCase {
    const char* name;
    // Runs in the child process of the death test and must end it with code 1; returning normally
    // fails the case.
    std::function<void()> misuse;
    // Text of the failed assertion as it is printed, spaces included: some checks read
    // "ifs!=NULL", others "ifs != NULL", so the rows have to keep the difference.
    const char* expression;
};

using case_rows::operator<<;

class FrontEndChecksDeathTest : public testing::TestWithParam<CheckCase> {};

TEST_P(FrontEndChecksDeathTest, FailTheirAssertion)
{
    EXPECT_EXIT(GetParam().misuse(), testing::ExitedWithCode(1), assertion_pattern(GetParam().expression));
}

// A front end made without a stream has nothing attached, so whatever use calls on it must stop at
// the check for NULL.
void detached_input(const std::function<void(InputStream&)>& use)
{
    InputStream in;
    use(in);
}

void detached_output(const std::function<void(OutputStream&)>& use)
{
    OutputStream out;
    use(out);
}

// Global so that the lambdas in the table can read into it without capturing anything.
char g_byte;

// One row for each checked call on a detached front end, then the misuses that need an attached
// stream.
const CheckCase kChecks[] = {
    {"input_good", [] { detached_input([](InputStream& s) { s.good(); }); }, "ifs!=NULL"},
    {"input_fail", [] { detached_input([](InputStream& s) { s.fail(); }); }, "ifs!=NULL"},
    {"input_set_name", [] { detached_input([](InputStream& s) { s.set_name("x"); }); }, "ifs != NULL"},
    {"input_name", [] { detached_input([](InputStream& s) { s.name(); }); }, "ifs != NULL"},
    {"input_copy_properties", [] { detached_input([](InputStream& s) { s.copy_properties(SP()); }); }, "ifs != NULL"},
    {"input_set_data_format", [] { detached_input([](InputStream& s) { s.set_data_format(SP::I1); }); }, "ifs != NULL"},
    {"input_set_format_mask", [] { detached_input([](InputStream& s) { s.set_format_mask(1); }); }, "ifs != NULL"},
    {"input_format_mask", [] { detached_input([](InputStream& s) { s.format_mask(); }); }, "ifs != NULL"},
    {"input_get", [] { detached_input([](InputStream& s) { s.get(); }); }, "ifs!=NULL"},
    {"input_read", [] { detached_input([](InputStream& s) { s.read(&g_byte, 1); }); }, "ifs!=NULL"},
    {"input_tell", [] { detached_input([](InputStream& s) { s.tell(); }); }, "ifs!=NULL"},
    {"input_seek", [] { detached_input([](InputStream& s) { s.seek(0, 0); }); }, "ifs!=NULL"},
    {"input_rewind", [] { detached_input([](InputStream& s) { s.rewind(); }); }, "ifs!=NULL"},
    {"input_internal_stream", [] { detached_input([](InputStream& s) { s.internal_stream(); }); }, "ifs != NULL"},
    {"input_open_attached",
     [] {
         // A second open without a close in between would lose the first stream, so it is refused
         // even though both streams are good.
         InputStream in(memory_input("a", 1));
         in.open(memory_input("b", 1));
     },
     "ifs == NULL"},
    {"input_read_at_the_end",
     [] {
         // The first read takes the only byte and succeeds; the second finds none and fails the
         // assertion. This is stricter than get, which answers -1 at the end, and than write,
         // which ignores a stream that is not good.
         InputStream in(memory_input("a", 1));
         in.read(&g_byte, 1);
         in.read(&g_byte, 1);
     },
     "good()"},
    {"output_good", [] { detached_output([](OutputStream& s) { s.good(); }); }, "ofs!=NULL"},
    {"output_fail", [] { detached_output([](OutputStream& s) { s.fail(); }); }, "ofs!=NULL"},
    {"output_write", [] { detached_output([](OutputStream& s) { s.write("a", 1); }); }, "ofs!=NULL"},
    {"output_flush", [] { detached_output([](OutputStream& s) { s.flush(); }); }, "ofs!=NULL"},
    {"output_set_name", [] { detached_output([](OutputStream& s) { s.set_name("x"); }); }, "ofs != NULL"},
    {"output_name", [] { detached_output([](OutputStream& s) { s.name(); }); }, "ofs != NULL"},
    {"output_set_data_format", [] { detached_output([](OutputStream& s) { s.set_data_format(SP::I1); }); },
     "ofs != NULL"},
    {"output_set_format_mask", [] { detached_output([](OutputStream& s) { s.set_format_mask(1); }); }, "ofs != NULL"},
    {"output_format_mask", [] { detached_output([](OutputStream& s) { s.format_mask(); }); }, "ofs != NULL"},
    {"output_set_precision", [] { detached_output([](OutputStream& s) { s.set_precision(3); }); }, "ofs != NULL"},
    {"output_written", [] { detached_output([](OutputStream& s) { s.written(); }); }, "ofs != NULL"},
    {"output_write_end_mark", [] { detached_output([](OutputStream& s) { s.write_end_mark(); }); }, "ofs != NULL"},
    {"output_internal_stream", [] { detached_output([](OutputStream& s) { s.internal_stream(); }); }, "ofs != NULL"},
    {"output_open_attached",
     [] {
         OutputStream out(new BufferOutputStream(SP()));
         out.open(new BufferOutputStream(SP()));
     },
     "ofs == NULL"},
    {"output_precision_not_positive",
     [] {
         OutputStream out(new BufferOutputStream(SP()));
         // Zero is the largest value refused, which pins the limit exactly.
         out.set_precision(0);
     },
     "prec > 0"},
};

INSTANTIATE_TEST_SUITE_P(Misuse, FrontEndChecksDeathTest, testing::ValuesIn(kChecks), CaseName());

}  // namespace
