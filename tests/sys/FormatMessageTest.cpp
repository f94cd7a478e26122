// format_message: every directive, the width directive and the upper-case rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/CaseName.h"
#include "sys/core/MyString.h"

namespace {

// Runs format_message over a table of formats, where each row names the text that must come out. A
// row goes from kCases through googletest's parameter into one Produces test, which fills the
// arguments a row leaves out with empty strings and compares both text and length. Directives take
// arguments from left to right; a percent sign that starts no known directive disappears and uses
// up no argument. Two separate tests cover NUL bytes inside the format and very long literal runs.
struct FormatCase {
    const char* name;
    const char* format;
    std::vector<const char*> arguments;
    const char* expected;
};

// Gives the empty string past the end of the list, so that a row with one argument can still fill
// all ten parameters. Indexing the vector there without the check would be undefined.
MyString argument(const std::vector<const char*>& arguments, size_t i)
{
    return i < arguments.size() ? MyString(arguments[i]) : MyString();
}

using case_rows::operator<<;

class FormatMessage : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatMessage, Produces)
{
    const FormatCase& c = GetParam();
    const auto& a = c.arguments;
    const MyString result = format_message(c.format, argument(a, 0), argument(a, 1), argument(a, 2), argument(a, 3),
                                           argument(a, 4), argument(a, 5), argument(a, 6), argument(a, 7),
                                           argument(a, 8), argument(a, 9));
    EXPECT_STREQ(c.expected, result.c_str());
    // EXPECT_STREQ stops at the first NUL, so it takes the length to show a size that is out of
    // step with the text.
    EXPECT_EQ(static_cast<int>(std::strlen(c.expected)), result.size());
}

// Numbers are read modulo 2^32: 6442450943 is 2^32 + 2147483647, so it becomes the undefined value
// and prints as "?". A width runs up to the next lower-case s and swallows what lies between: in
// "%3 of %s." everything before the full stop is one directive, which pads x to three characters.
// Without such an s only the percent sign and a minus go, so "%-5d" leaves "5d".
const FormatCase kCases[] = {
    {"plain_text", "hello", {}, "hello"},
    {"quote_and_decimal", "%q is %d", {"x", "5"}, "\"x\" is 5"},
    {"upper_quote", "%Q", {"file"}, "\"FILE\""},
    {"upper_bool", "%B", {"1"}, "TRUE"},
    {"bool_zero", "%b", {"0"}, "false"},
    {"bool_word_reads_as_zero", "%b", {"yes"}, "false"},
    {"bool_signed_with_blanks", "%b", {"  -7"}, "true"},
    {"hex", "%x", {"255"}, "ff"},
    {"upper_hex", "%X", {"255"}, "FF"},
    {"hex_negative", "%x", {"-1"}, "ffffffff"},
    {"decimal_undefined", "%d", {"2147483647"}, "?"},
    {"hex_undefined", "%x", {"2147483647"}, "?"},
    {"decimal_other_text_unchanged", "%d", {"12abc"}, "12abc"},
    {"decimal_wraps_to_undefined", "%d", {"6442450943"}, "?"},
    {"string_like_directives", "%s%c%f%g%l", {"a", "b", "c", "d", "e"}, "abcde"},
    {"upper_string", "%S", {"mixed Case"}, "MIXED CASE"},
    {"percent_at_end", "100%", {}, "100%"},
    {"double_percent", "%%", {}, "%"},
    {"double_percent_uses_no_argument", "%%%s", {"a"}, "%a"},
    {"percent_blank", "% x", {}, " x"},
    {"unknown_directive", "%z", {"a"}, "z"},
    {"unknown_directive_keeps_argument", "%z%s", {"a"}, "za"},
    {"width_pads_after", "%5s|", {"ab"}, "ab   |"},
    {"width_minus_pads_before", "%-5s|", {"ab"}, "   ab|"},
    {"width_not_larger", "%2s|", {"abcdef"}, "abcdef|"},
    {"width_runs_to_next_s", "%3 of %s.", {"x"}, "x  ."},
    {"width_without_s", "%5d", {"x"}, "5d"},
    {"width_minus_without_s", "%-5d", {"x"}, "5d"},
    // the closing 's' may be the format's last character: still expanded
    {"width_s_last_character", "%4s", {"ab"}, "ab  "},
    {"width_minus_s_last_character", "x%-4s", {"ab"}, "x  ab"},
    {"eleventh_directive", "%s%s%s%s%s%s%s%s%s%s%s", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "0123456789s"},
    {"width_large", "%10s|", {"abc"}, "abc       |"},
    {"width_zero", "%0s|", {"ab"}, "ab|"},
    {"width_minus_no_digits", "%-s|", {"ab"}, "ab|"},
    {"width_minus_not_larger", "%-3s|", {"abcdef"}, "abcdef|"},
    {"width_runs_past_upper_s", "%5S%s", {"ab", "cd"}, "ab   "},
    {"width_minus_at_end", "ab%-", {"x"}, "ab"},
    {"width_minus_other_letter", "%-x", {"7"}, "x"},
    {"width_digit_at_end", "n%5", {"x"}, "n5"},
    {"quote_empty_argument", "[%q]", {""}, "[\"\"]"},
    {"bool_empty_reads_as_zero", "%b", {""}, "false"},
    {"bool_leading_blanks_digits_then_text", "%b", {" 3x"}, "true"},
    {"upper_decimal_undefined", "%D", {"2147483647"}, "?"},
    {"upper_hex_undefined", "%X", {"2147483647"}, "?"},
    {"decimal_undefined_with_blanks_and_text", "%d", {" 2147483647abc"}, "?"},
    {"hex_of_unsigned_text", "%x", {"4294967295"}, "ffffffff"},
    {"hex_of_text_without_digits", "%x", {"abc"}, "0"},
    {"hex_reads_decimal_only", "%x", {"0x10"}, "0"},
    {"hex_wraps_to_32_bits", "%x", {"4294967296"}, "0"},
    {"unknown_upper_letter_kept", "%Z", {"a"}, "Z"},
    {"upper_character_directive", "%C%F%G%L", {"a", "b", "c", "d"}, "ABCD"},
    {"empty_format", "", {"a"}, ""},
    {"arguments_in_order", "%s-%q-%d", {"1", "2", "3"}, "1-\"2\"-3"},
    {"width_with_no_argument_left",
     "%s%s%s%s%s%s%s%s%s%s%3s",
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
     "01234567893s"},
};

INSTANTIATE_TEST_SUITE_P(Directives, FormatMessage, testing::ValuesIn(kCases), CaseName());

// A message is a C text: NUL bytes of a format made with an explicit length
// are left out, and the size counts what is there.
TEST(FormatMessageText, LeavesOutNulBytesOfTheFormat)
{
    // The explicit length is needed because a plain C text would end after the a. The six bytes
    // are a, NUL, b, %, s, NUL; without the NULs and with %s replaced by c they give "abc".
    const MyString result = format_message(MyString("a\0b%s\0", 6), "c");
    EXPECT_STREQ("abc", result.c_str());
    EXPECT_EQ(3, result.size());
}

// Long literal runs between directives come through whole.
TEST(FormatMessageText, KeepsLongLiteralRuns)
{
    const std::string run(5000, 'r');
    const MyString format = MyString(run.c_str()) + "%s" + MyString(run.c_str()) + "%Q";
    const MyString result = format_message(format, "-", "end");
    EXPECT_EQ(run + "-" + run + "\"END\"", std::string(result.c_str()));
    // 5000 + 1 + 5000 + 5: the dash is one character, and %Q turns end into "END" with two quotes,
    // five characters.
    EXPECT_EQ(10006, result.size());
}

}  // namespace
