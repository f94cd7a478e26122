// StreamProperties: the text form both ways, the checks and their messages,
// byte-order conversion and the host order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "StreamsTestSupport.h"
#include "support/CaseName.h"
#include "support/RaisedCause.h"
#include "sys/streams/StreamProperties.h"

namespace {

using SP = StreamProperties;

// The fields follow the argument order of set_properties. An order of 1 is unspecified, 2 is big
// endian and 3 is little endian, each one more than its index in BYTE_ORDER_NAMES.
struct Properties {
    int type;
    int order;
    int block;
    int skip;
};

void expect_properties(const Properties& expected, const SP& p)
{
    EXPECT_EQ(expected.type, p.data_format());
    EXPECT_EQ(expected.order, p.byte_order());
    EXPECT_EQ(expected.block, p.block_size());
    EXPECT_EQ(expected.skip, p.byte_skip());
    // The type is itself the index into the size table, so expected.type has to be a valid type
    // bit and not a running number.
    EXPECT_EQ(ELEMENT_SIZES[expected.type], p.element_size());
}

// --- reading the text form -------------------------------------------------

struct ReadCase {
    const char* name;
    const char* text;
    Properties expected;
};

using case_rows::operator<<;

// Each case starts from newly constructed properties, so parts absent from the text are expected
// at their initial values: order 1, block 1, skip 0.
class FormatTextRead : public testing::TestWithParam<ReadCase> {};

TEST_P(FormatTextRead, Sets)
{
    const ReadCase& c = GetParam();
    SP p;
    const RaisedCause error = raised_by([&] { p.set_format_text(c.text); });
    // Stops the test here, because comparing properties after a raise would add misleading
    // failures to the real one.
    ASSERT_FALSE(error.raised) << error.what;
    expect_properties(c.expected, p);
}

// K multiplies by 1024 and M by 1048576 in either case, so 3m is 3145728 and 2047M, at 2146435072,
// still fits in an int. After the type, a piece that reads as a count is the block and another
// piece is looked up as an order; an empty piece leaves the order unspecified. Blanks and a plus
// sign before the digits are accepted.
const ReadCase kReadCases[] = {
    {"type_alone", "R4", {SP::R4, 1, 1, 0}},
    {"big_endian", "I2_BE", {SP::I2, 2, 1, 0}},
    {"order_and_block", "I2_LE_4", {SP::I2, 3, 4, 0}},
    {"block_in_K", "U2_BE_2K", {SP::U2, 2, 2048, 0}},
    {"block_in_lower_k", "I1_1k", {SP::I1, 1, 1024, 0}},
    {"block_in_lower_m", "U1_LE_3m", {SP::U1, 3, 3145728, 0}},
    {"skip_in_M", "I4_BE_skip_1M", {SP::I4, 2, 1, 1048576}},
    {"order_block_skip", "I2_BE_4_skip_8", {SP::I2, 2, 4, 8}},
    {"block_without_order", "I2_4", {SP::I2, 1, 4, 0}},
    {"empty_order_name", "I2_", {SP::I2, 1, 1, 0}},
    {"empty_order_then_block", "I2__4", {SP::I2, 1, 4, 0}},
    {"block_and_skip_without_order", "I2_4_skip_8", {SP::I2, 1, 4, 8}},
    {"skip_alone", "I2_skip_8", {SP::I2, 1, 1, 8}},
    {"skip_suffix_leaves_block_alone", "I2_BE_4_skip_8K", {SP::I2, 2, 4, 8192}},
    {"largest_block", "U4_2147483647", {SP::U4, 1, 2147483647, 0}},
    {"largest_block_in_M", "U4_2047M", {SP::U4, 1, 2146435072, 0}},
    {"leading_blank_in_count", "I1_ 4", {SP::I1, 1, 4, 0}},
    {"signed_count", "I1_+4", {SP::I1, 1, 4, 0}},
    {"all_parts", "R4_LE_4_skip_512", {SP::R4, 3, 4, 512}},
};

INSTANTIATE_TEST_SUITE_P(Texts, FormatTextRead, testing::ValuesIn(kReadCases), CaseName());

// --- refused texts ------------------------------------------------------------

struct RefusedCase {
    const char* name;
    const char* text;
    const char* message;
    const char* function;  // the traced method it is raised in, or "run" for the caller's
};

// The message and the method that raised it are both compared, which tells a failed name lookup
// from a failed count even where the texts are alike.
class FormatTextRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(FormatTextRefused, Raises)
{
    const RefusedCase& c = GetParam();
    SP p;
    const RaisedCause error = raised_by([&] { p.set_format_text(c.text); });
    ASSERT_TRUE(error.raised);
    EXPECT_EQ(c.message, error.message);
    EXPECT_EQ(c.function, error.function);
}

// Order is looked up before type, so "i2_x_4" complains about x. A lone piece such as 4x is no
// count and is tried as an order; once an order or block has been read, the next piece must be a
// valid block. 2048M is 2147483648, one more than an int holds, and 4096M would wrap to 0 in 32
// bits, so both must be refused. A negative count ignores its suffix: -3K is reported as -3.
const RefusedCase kRefusedCases[] = {
    {"lower_case_type", "i2", "Enumerate value i2 not found", "string_to_enum"},
    {"empty_text", "", "Enumerate value  not found", "string_to_enum"},
    {"unknown_order", "I2_XX", "Enumerate value XX not found", "string_to_enum"},
    {"lower_case_order", "I2_be", "Enumerate value be not found", "string_to_enum"},
    {"type_looked_up_after_order", "i2_BE", "Enumerate value i2 not found", "string_to_enum"},
    {"order_looked_up_before_type", "i2_x_4", "Enumerate value x not found", "string_to_enum"},
    {"skip_without_count", "I2_skip", "Enumerate value skip not found", "string_to_enum"},
    {"count_with_junk_is_an_order", "I2_4x", "Enumerate value 4x not found", "string_to_enum"},
    {"block_not_a_count", "I2_BE_x", "Illegal blocksize for format I2_BE_x", "run"},
    {"block_with_junk", "I2_BE_4x8", "Illegal blocksize for format I2_BE_4x8", "run"},
    {"piece_after_block", "I2_BE_4_5", "Illegal blocksize for format I2_BE_4_5", "run"},
    {"order_after_block", "I2_4_BE", "Illegal blocksize for format I2_4_BE", "run"},
    {"second_order", "I2_BE_LE", "Illegal blocksize for format I2_BE_LE", "run"},
    {"skip_word_as_block", "I2_BE_skip", "Illegal blocksize for format I2_BE_skip", "run"},
    {"block_beyond_32_bits", "I2_2048M", "Illegal blocksize for format I2_2048M", "run"},
    {"block_out_of_range", "I2_99999999999", "Illegal blocksize for format I2_99999999999", "run"},
    {"block_double_suffix", "I2_BE_4KK", "Illegal blocksize for format I2_BE_4KK", "run"},
    {"skip_not_a_count", "I2_BE_skip_x", "Illegal byteskip information for format skip_x", "run"},
    {"skip_empty_count", "I2_BE_skip_", "Illegal byteskip information for format skip_", "run"},
    {"piece_after_skip", "I2_BE_4_skip_8_9", "Illegal byteskip information for format skip_8_9", "run"},
    {"skip_beyond_32_bits", "I2_skip_4096M", "Illegal byteskip information for format skip_4096M", "run"},
    {"zero_block", "I2_BE_0", "Blocksize cannot be < 1, 0 passed", "run"},
    {"negative_block", "I2_-3", "Blocksize cannot be < 1, -3 passed", "run"},
    {"negative_block_suffix_ignored", "I2_-3K", "Blocksize cannot be < 1, -3 passed", "run"},
    {"negative_skip", "I2_skip_-1", "Byteskip cannot be < 0, -1 passed", "run"},
};

INSTANTIATE_TEST_SUITE_P(Texts, FormatTextRefused, testing::ValuesIn(kRefusedCases), CaseName());

TEST(FormatTextRefused, NameLookupNamesItsClass)
{
    SP p;
    // Checks the prefix as well, which names the class and the method in front of the message.
    EXPECT_CAUSE(p.set_format_text("i2"), "(StreamProperties)::string_to_enum: ", "Enumerate value i2 not found");
}

// --- writing the text form and reading it back ---------------------------------

struct WriteCase {
    const char* name;
    Properties properties;
    const char* text;
};

// Ties the writer and the reader together: the text must match exactly and must also restore the
// same four values.
class FormatTextWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(FormatTextWrite, WritesAndReadsBack)
{
    const WriteCase& c = GetParam();
    SP p;
    p.set_properties(c.properties.type, c.properties.order, c.properties.block, c.properties.skip);
    EXPECT_STREQ(c.text, p.format_text().c_str());
    SP back;
    back.set_format_text(p.format_text());
    expect_properties(c.properties, back);
}

// Parts with their initial value are left out: order 1, block 1 and skip 0 add nothing. Counts are
// written in plain digits, so a block read from 2K goes out as 2048; the values survive the round
// trip, not the spelling.
const WriteCase kWriteCases[] = {
    {"defaults", {SP::I1, 1, 1, 0}, "I1"},
    {"big_endian", {SP::I2, 2, 1, 0}, "I2_BE"},
    {"all_parts", {SP::R4, 3, 4, 512}, "R4_LE_4_skip_512"},
    {"order_block_skip", {SP::I2, 2, 4, 8}, "I2_BE_4_skip_8"},
    {"block_and_skip", {SP::I2, 1, 4, 8}, "I2_4_skip_8"},
    {"skip_alone", {SP::I2, 1, 1, 8}, "I2_skip_8"},
    {"block_alone", {SP::U2, 1, 2048, 0}, "U2_2048"},
    {"order_and_skip", {SP::U4, 3, 1, 1}, "U4_LE_skip_1"},
};

INSTANTIATE_TEST_SUITE_P(Texts, FormatTextWrite, testing::ValuesIn(kWriteCases), CaseName());

TEST(FormatTextWrite, EveryCombinationReadsBack)
{
    // The types are single bits, so shifting visits all seven, from I1 at 1 to R4 at 64. With 3
    // orders, 4 blocks and 4 skips this makes 336 combinations.
    for (int type = SP::I1; type <= SP::R4; type <<= 1) {
        for (int order = 1; order <= 3; ++order) {
            // 2147483647 is the largest int and shows that the upper limit itself is still
            // readable.
            for (int block : {1, 2, 4096, 2147483647}) {
                for (int skip : {0, 1, 128, 2147483647}) {
                    SP p;
                    p.set_properties(type, order, block, skip);
                    SP back;
                    back.set_format_text(p.format_text());
                    expect_properties({type, order, block, skip}, back);
                }
            }
        }
    }
}

// --- checks of the properties -------------------------------------------------

struct CheckCase {
    const char* name;
    // One bit for each type the stream accepts; -1 has every bit set and so lets the later checks
    // be reached.
    int mask;
    Properties properties;
    const char* message;
    const char* function;
};

class PropertyChecks : public testing::TestWithParam<CheckCase> {};

// The values are stored before they are checked, so after a raise the getters return the refused
// ones and not the previous ones. The type is checked first, then the block, then the skip: a
// block and a skip of -2 report the block. A type that is not exactly one known bit, such as 3 or
// 128, fails while its name is looked up, even with a mask of -1.
TEST_P(PropertyChecks, RaiseAndKeepTheRefusedValues)
{
    const CheckCase& c = GetParam();
    SP p;
    // The mask has to be in place before the properties are set, since they are checked against
    // it. Setting it must not raise by itself, even when it is empty.
    p.set_format_mask(c.mask);
    const RaisedCause error = raised_by(
        [&] { p.set_properties(c.properties.type, c.properties.order, c.properties.block, c.properties.skip); });
    ASSERT_TRUE(error.raised);
    EXPECT_EQ(c.message, error.message);
    EXPECT_EQ(c.function, error.function);
    EXPECT_EQ(c.properties.type, p.data_format());
    EXPECT_EQ(c.properties.order, p.byte_order());
    EXPECT_EQ(c.properties.block, p.block_size());
    EXPECT_EQ(c.properties.skip, p.byte_skip());
}

// clang-format off
const CheckCase kCheckCases[] = {
    {"type_outside_mask", SP::I2 | SP::U2, {SP::R4, 1, 1, 0},
     "Format \"R4\" is unsupported by this stream (mask 0xc, dataformat 0x40)", "run"},
    {"type_outside_mask_checked_first", SP::I1, {SP::I4, 2, 0, -1},
     "Format \"I4_BE_0_skip_-1\" is unsupported by this stream (mask 0x1, dataformat 0x10)", "run"},
    {"empty_mask", 0, {SP::I1, 1, 1, 0}, "Format \"I1\" is unsupported by this stream (mask 0x0, dataformat 0x1)",
     "run"},
    {"no_such_type", -1, {128, 1, 1, 0}, "Value out 128 of range", "enum_to_string"},
    {"type_of_two_bits", -1, {SP::I1 | SP::U1, 1, 1, 0}, "Value out 3 of range", "enum_to_string"},
    {"type_zero", -1, {0, 1, 1, 0}, "Value out 0 of range", "enum_to_string"},
    {"zero_block", -1, {SP::I1, 1, 0, 0}, "Blocksize cannot be < 1, 0 passed", "run"},
    {"negative_skip", -1, {SP::I1, 1, 1, -1}, "Byteskip cannot be < 0, -1 passed", "run"},
    {"block_checked_before_skip", -1, {SP::I1, 1, -2, -2}, "Blocksize cannot be < 1, -2 passed", "run"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Values, PropertyChecks, testing::ValuesIn(kCheckCases), CaseName());

TEST(PropertyChecks, ByteOrderOutOfRangeInTextForm)
{
    SP p;
    // The setter takes the value without complaint; the range is checked when the order has to be
    // turned into a name.
    p.set_byte_order(7);
    const RaisedCause error = raised_by([&] { p.format_text(); });
    EXPECT_EQ("Value out 7 of range", error.message);
    EXPECT_EQ("enum_to_string", error.function);
}

TEST(PropertyChecksDeathTest, TypeBeyondTheSizeTable)
{
    // The table has 256 entries, so 256 is the first index beyond it. Types inside the table but
    // unknown, such as 128, raise instead of ending the process.
    EXPECT_EXIT({ SP().set_data_format(256); }, testing::ExitedWithCode(1), assertion_pattern("n < (int)size()"));
    EXPECT_EXIT({ SP().set_data_format(-1); }, testing::ExitedWithCode(1), assertion_pattern("n >= 0"));
}

TEST(StreamPropertiesDefaults, ConstructedAndDefault)
{
    SP p;
    expect_properties({SP::I1, 1, 1, 0}, p);
    EXPECT_EQ(-1, p.format_mask());
    EXPECT_STREQ("", p.name().c_str());
    EXPECT_STREQ("StreamProperties", p.class_name().c_str());
    // Moves all four properties away from both sets of defaults, so the reset below has something
    // to change.
    p.set_properties(SP::I2, 2, 4, 8);
    p.set_default_properties();
    // The default properties differ from the constructed ones: R4 in the host's own order, against
    // I1 with no order.
    expect_properties({SP::R4, host_is_big_endian ? 2 : 3, 1, 0}, p);
}

TEST(StreamPropertiesDefaults, CopyTakesNameLevelAndProperties)
{
    SP p;
    p.set_name("source");
    p.set_debug_level(0x8000);
    // The mask must include I2, or the next call would raise before there is anything to copy.
    p.set_format_mask(SP::I2 | SP::R4);
    p.set_properties(SP::I2, 3, 16, 4);
    // Being const, the copy also shows that the getters can be called on a constant object.
    const SP copy(p);
    EXPECT_STREQ("source", copy.name().c_str());
    EXPECT_EQ(0x8000, copy.debug_level());
    EXPECT_EQ(SP::I2 | SP::R4, copy.format_mask());
    expect_properties({SP::I2, 3, 16, 4}, copy);
}

TEST(ElementTable, SizesOfTheSevenTypesAndZeroElsewhere)
{
    // An assertion that ends the test, because the loops below index the table up to 255.
    ASSERT_EQ(256u, ELEMENT_SIZES.size());
    // Listed in the order of the type bits, I1, U1, I2, U2, I4, U4, R4, so entry i belongs to the
    // type 1 << i.
    const int sizes[] = {1, 1, 2, 2, 4, 4, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sizes[i], ELEMENT_SIZES[1 << i]) << SP::DATA_FORMAT_NAMES[i];
    // A null pointer after the seventh name ends the list, as another one does after the three
    // order names.
    EXPECT_EQ(nullptr, SP::DATA_FORMAT_NAMES[7]);
    int nonzero = 0;
    for (int i = 0; i < 256; ++i)
        nonzero += ELEMENT_SIZES[i] != 0;
    // Together with the seven sizes checked above, a count of 7 proves that the remaining 249
    // entries are zero.
    EXPECT_EQ(7, nonzero);
    // The unspecified order has an empty name, not a null one, which lets it be found by an empty
    // piece as in "I2__4".
    EXPECT_STREQ("", SP::BYTE_ORDER_NAMES[0]);
    EXPECT_STREQ("BE", SP::BYTE_ORDER_NAMES[1]);
    EXPECT_STREQ("LE", SP::BYTE_ORDER_NAMES[2]);
    EXPECT_EQ(nullptr, SP::BYTE_ORDER_NAMES[3]);
}

struct SignCase {
    const char* name;
    int type;
    bool is_signed;
    bool is_unsigned;
};

// The two questions are not opposites: R4 answers no to both, so code must not take "not signed"
// to mean unsigned.
class SignOfFormat : public testing::TestWithParam<SignCase> {};

TEST_P(SignOfFormat, Answers)
{
    SP p;
    p.set_data_format(GetParam().type);
    EXPECT_EQ(GetParam().is_signed, p.is_signed_format());
    EXPECT_EQ(GetParam().is_unsigned, p.is_unsigned_format());
}

const SignCase kSignCases[] = {
    {"I1", SP::I1, true, false}, {"U1", SP::U1, false, true}, {"I2", SP::I2, true, false},  {"U2", SP::U2, false, true},
    {"I4", SP::I4, true, false}, {"U4", SP::U4, false, true}, {"R4", SP::R4, false, false},
};

INSTANTIATE_TEST_SUITE_P(Types, SignOfFormat, testing::ValuesIn(kSignCases), CaseName());

// --- byte order -----------------------------------------------------------------

TEST(HostOrder, MatchesTheCompiler)
{
    // Compares the host flag with the byte order macros predefined by the compiler.
    EXPECT_EQ(__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__, host_is_big_endian);
    // The result is judged by its bytes in memory, not by its value: on a little-endian host the
    // value is 0x04030201, yet the bytes still run from 1 to 4.
    const unsigned int big = SP::to_big_endian(0x01020304u);
    unsigned char bytes[4];
    std::memcpy(bytes, &big, 4);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(4, bytes[3]);
}

// An unspecified order never asks for a swap, so data of unknown order passes through unchanged.
// Of the two specified orders, exactly one needs a swap on a given host.
TEST(HostOrder, NeedsSwapOnlyForTheOtherSpecifiedOrder)
{
    SP p;
    p.set_byte_order(SP::ORDER_UNSPECIFIED);
    EXPECT_FALSE(p.needs_swap());
    p.set_byte_order(SP::ORDER_BIG_ENDIAN);
    EXPECT_EQ(!host_is_big_endian, p.needs_swap());
    p.set_byte_order(SP::ORDER_LITTLE_ENDIAN);
    EXPECT_EQ(host_is_big_endian, p.needs_swap());
    p.set_native_byte_order();
    EXPECT_FALSE(p.needs_swap());
}

struct SwapCase {
    const char* name;
    int type;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> expected;
};

class SwapBytes : public testing::TestWithParam<SwapCase> {};

TEST_P(SwapBytes, ReversesWholeElements)
{
    const SwapCase& c = GetParam();
    SP p;
    p.set_data_format(c.type);
    // A working copy, because swap_bytes changes its argument in place and the case must keep its
    // original bytes for comparison.
    std::vector<unsigned char> data = c.bytes;
    // The returned block comes from new[] and belongs to the caller, who must release it with
    // delete[]. It has the length of the source and no terminator to rely on.
    char* copy = p.swapped_copy(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(c.bytes, data) << "the copy leaves its source alone";
    EXPECT_EQ(c.expected, std::vector<unsigned char>(copy, copy + data.size()));
    delete[] copy;
    p.swap_bytes(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(c.expected, data);
}

// Bytes left over after the last whole element stay as they are: six bytes of I4 swap the first
// four and keep 4 and 5, and three bytes of U4 do not move at all. The empty case makes sure a
// length of 0 is accepted.
const SwapCase kSwapCases[] = {
    {"bytes_unchanged", SP::U1, {1, 2, 3}, {1, 2, 3}},
    {"pairs_and_partial", SP::I2, {0, 1, 2, 3, 4}, {1, 0, 3, 2, 4}},
    {"quads_and_partial", SP::I4, {0, 1, 2, 3, 4, 5}, {3, 2, 1, 0, 4, 5}},
    {"reals", SP::R4, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 2, 1, 0, 7, 6, 5, 4}},
    {"shorter_than_an_element", SP::U4, {9, 8, 7}, {9, 8, 7}},
    {"empty", SP::U2, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Types, SwapBytes, testing::ValuesIn(kSwapCases), CaseName());

TEST(SwapBytesDeathTest, ElementOfNoKnownSize)
{
    // Type 128 lies inside the size table but has size 0. The raise is caught so that the refused
    // type stays stored, and the swap then fails on an element size it does not handle.
    EXPECT_EXIT(
        {
            SP p;
            raised_by([&] { p.set_data_format(128); });
            char data[4] = {};
            p.swap_bytes(data, 4);
        },
        testing::ExitedWithCode(1), assertion_pattern("false"));
}

TEST(SwapBytes, CopyAnnouncesItsAllocation)
{
    SP p;
    p.set_data_format(SP::I2);
    char data[2] = {1, 2};
    testing::internal::CaptureStdout();
    // Made at the initial debug level and expected to print nothing, so the single line counted
    // below must come from the second copy.
    delete[] p.swapped_copy(data, 2);
    // The trace bit for allocations is combined with a level of 1 before the copy is repeated.
    p.set_debug_level(Abortable::DEBUG_TRACE_NEW | 1);
    delete[] p.swapped_copy(data, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
    // The search text stops before the line number, so edits that move the allocation within its
    // source file do not break the test. The file path is part of the expected text.
    EXPECT_NE(std::string::npos, out.find("new: src/sys/streams/StreamProperties.cpp line ")) << out;
}

}  // namespace
