// format_message: every directive, the width directive and the upper-case rule;
// format_diagnostic and MyString::escaped: how a quoted text is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "support/CaseName.h"
#include "sys/core/MyString.h"

namespace {

// One row of a directive table, used for both format_message and format_diagnostic. The test
// bodies read only the format, the arguments and the expected text.
struct FormatCase {
    const char* name;
    const char* format;
    // Holds only the arguments a row needs; argument() fills in the rest. As plain C pointers they
    // end at their first NUL, so a text with a NUL inside can't be given in these tables.
    std::vector<const char*> arguments;
    const char* expected;
};

// Lets a row list fewer arguments than the call takes. The bounds check keeps a short or empty
// list from being read past its end, and each missing place becomes a default-made MyString.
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
    // All ten arguments are passed every time, whatever the row lists. An eleventh directive
    // therefore finds none left and is handled like an unknown one: its letter stays, as in
    // "0123456789s". A row with more than ten arguments would have the surplus ignored.
    const MyString result = format_message(c.format, argument(a, 0), argument(a, 1), argument(a, 2), argument(a, 3),
                                           argument(a, 4), argument(a, 5), argument(a, 6), argument(a, 7),
                                           argument(a, 8), argument(a, 9));
    EXPECT_STREQ(c.expected, result.c_str());
    // The comparison above stops at the first NUL, so the length is checked on its own; a size
    // that counted a trailing NUL would pass there and fail here.
    EXPECT_EQ(static_cast<int>(std::strlen(c.expected)), result.size());
}

// A width directive runs from its percent sign to the next small 's', wherever that stands. In "%3
// of %s." it swallows " of %", pads "x" to three places and leaves only the full stop; in "%5S%s"
// it ends at the second directive's 's', so "cd" is never used. Without any 's' ahead, "%5d" just
// loses its percent sign. Numbers wrap to 32 bits: 6442450943 is 4294967296 + 2147483647, so it
// lands on the undefined value and shows "?".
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

// googletest needs the names made by the last argument to be unique within the suite and to hold
// only letters, digits and underscores, so a new row should be named accordingly.
INSTANTIATE_TEST_SUITE_P(Directives, FormatMessage, testing::ValuesIn(kCases), CaseName());

// A message is a C text: NUL bytes of a format made with an explicit length
// are left out, and the size counts what is there.
TEST(FormatMessageText, LeavesOutNulBytesOfTheFormat)
{
    // The explicit length of 6 takes in both NUL bytes; made from the literal alone, the format
    // would end after "a". The 'a', the 'b' and the inserted "c" remain, which gives size 3.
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
    // 5000 + 1 + 5000 + 5, the last five being END with its two quotes.
    EXPECT_EQ(10006, result.size());
}

// --- shown text -------------------------------------------------------------

struct EscapeCase {
    const char* name;
    // A std::string rather than a C pointer, because some rows hold NUL bytes; such a row must
    // give its length, as a bare literal would be cut at the first NUL.
    std::string text;
    // The expected text without surrounding quotes; the test adds "<>" or quotes itself, so one
    // row serves three checks.
    std::string shown;
};

class Escaped : public testing::TestWithParam<EscapeCase> {};

// MyString::escaped, and every text directive of a diagnostic, which shows
// its argument the same way.
TEST_P(Escaped, Shows)
{
    const EscapeCase& c = GetParam();
    const MyString text(c.text.data(), static_cast<int>(c.text.size()));
    // The size goes along with the pointer so that a NUL left unescaped would show up as a
    // difference instead of ending the comparison early.
    EXPECT_EQ(c.shown, std::string(text.escaped().c_str(), static_cast<size_t>(text.escaped().size())));
    EXPECT_EQ("<" + c.shown + ">", std::string(format_diagnostic("<%s>", text).c_str()));
    // The quotes %q puts around the argument are outside the escaping and stay plain.
    EXPECT_EQ("\"" + c.shown + "\"", std::string(format_diagnostic("%q", text).c_str()));
}

// clang-format off
const EscapeCase kEscapes[] = {
    {"plain_ascii", "images/fonts.png", "images/fonts.png"},
    {"empty", "", ""},
    {"backslash_kept", "C:\\Spiele\\data", "C:\\Spiele\\data"},
    {"escape_sequences", "\033]2;INJECTED\007\033[2J", "\\x1b]2;INJECTED\\x07\\x1b[2J"},
    {"tab_line_feed_carriage_return", "a\tb\nc\r", "a\\tb\\nc\\r"},
    {"other_c0_controls_and_del", std::string("\x01\x08\x0b\x0c\x1f\x7f", 6), "\\x01\\x08\\x0b\\x0c\\x1f\\x7f"},
    {"nul_inside_and_what_follows", std::string("ab\0cd", 5), "ab\\x00cd"},
    {"readable_utf8_kept", "\xC3\x9c" "bung, \xE6\xBC\xA2\xE5\xAD\x97, \xF0\x9F\x8E\xB5", "\xC3\x9c" "bung, \xE6\xBC\xA2\xE5\xAD\x97, \xF0\x9F\x8E\xB5"},
    {"no_break_space_kept", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
    {"byte_order_mark", "\xEF\xBB\xBFQuillbright", "\\u{feff}Quillbright"},
    {"c1_controls", "\xC2\x85\xC2\x9B" "2J", "\\u{85}\\u{9b}2J"},
    {"soft_hyphen", "a\xC2\xAD" "b", "a\\u{ad}b"},
    {"bidirectional_override_and_isolate", "\xE2\x80\xAE" "abc\xE2\x81\xA6", "\\u{202e}abc\\u{2066}"},
    {"zero_width_space_and_joiner", "a\xE2\x80\x8B" "b\xE2\x80\x8D" "c", "a\\u{200b}b\\u{200d}c"},
    {"line_and_paragraph_separators", "\xE2\x80\xA8\xE2\x80\xA9", "\\u{2028}\\u{2029}"},
    {"tag_characters", "\xF3\xA0\x80\x81\xF3\xA0\x81\xBF", "\\u{e0001}\\u{e007f}"},
    {"stray_continuation_byte", "a\x80" "b", "a\\x80b"},
    {"lead_byte_at_the_end", "ab\xC3", "ab\\xc3"},
    {"cut_sequence_then_ascii", "\xE2\x80" "x", "\\xe2\\x80x"},
    {"overlong_slash", "\xC0\xAF", "\\xc0\\xaf"},
    {"overlong_three_bytes", "\xE0\x80\xAF", "\\xe0\\x80\\xaf"},
    {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"beyond_the_last_code_point", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"bytes_never_in_utf8", "\xFE\xFF\xF5", "\\xfe\\xff\\xf5"},
    {"last_code_point_kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Texts, Escaped, testing::ValuesIn(kEscapes), CaseName());

// A long hostile text is shown whole, each byte in its escape.
TEST(EscapedText, LongTextIsShownWhole)
{
    const MyString text(std::string(5000, '\033').c_str());
    std::string shown;
    for (int i = 0; i < 5000; ++i)
        shown += "\\x1b";
    // Each single byte grows to four characters, so the whole text is 20000 characters long; a
    // fixed buffer or a length limit on the way would fail here.
    EXPECT_EQ(shown, std::string(text.escaped().c_str()));
}

// The text an escaped one stands for: every escape read back.
std::string readBack(const std::string& shown)
{
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Only a backslash starts an escape; all other bytes, UTF-8 ones included, are copied.
        if (shown[i] != '\\') {
            text += shown[i];
            continue;
        }
        // Expects a complete escape after each backslash. That holds only for shown texts whose
        // source had no backslash, since a source backslash is not doubled.
        const char kind = shown[++i];
        if (kind == 'x') {
            text += static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16));
            // Stops on the second digit; the loop's own step then moves past it.
            i += 2;
        } else if (kind == 'u') {
            const size_t close = shown.find('}', i);
            const unsigned long code = std::stoul(shown.substr(i + 2, close - i - 2), nullptr, 16);
            // The escaped code points all lie below U+10000 or in plane 14.
            if (code < 0x800) {
                text += static_cast<char>(0xC0 | (code >> 6));
            } else if (code < 0x10000) {
                // Three-byte form: 0xFEFF gives EF, then BB, and BF below.
                text += static_cast<char>(0xE0 | (code >> 12));
                text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            } else {
                // Four-byte form: 0xE0001 gives F3, A0, 80, and 81 below.
                text += static_cast<char>(0xF0 | (code >> 18));
                text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            }
            // The lowest six bits form the last byte in every length, so the branches leave it to
            // this line.
            text += static_cast<char>(0x80 | (code & 0x3F));
            i = close;
        } else {
            // Any other character after the backslash stands for itself.
            text += kind == 't' ? '\t' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind;
        }
    }
    return text;
}

// Whatever the bytes, what is shown holds no control byte, and a text without
// a backslash (which is shown as it is) reads back to exactly the text: no
// two such texts look alike.
TEST(EscapedText, AnyBytesShowWithoutControlsAndReadBack)
{
    // The fixed seed and plain remainders instead of a library distribution give the same texts on
    // every platform, so a failure can be repeated.
    std::mt19937 random(20);
    // Bytes drawn mostly from the ones that matter: controls, the letters of
    // the escapes, lead and continuation bytes and the parts of the escaped
    // characters.
    const std::string pool = std::string("\x00\x1b\t\n\r\x7f\\ax{}", 11)
                             + "\xC2\x80\x9B\xAD\xE2\x80\x8B\xAE\xA8"
                               "\xEF\xBB\xBF\xF3\xA0\x81\xC3\x9C\xED\xA0\xF4\x90\xFF\xC0";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // 0 to 11 bytes, so empty texts are tried too.
        const int length = static_cast<int>(random() % 12);
        // About one byte in four comes from all 256 values, the others from the pool, so that
        // whole, cut and malformed sequences all turn up often.
        for (int i = 0; i < length; ++i)
            text += random() % 4 == 0 ? static_cast<char>(random() % 256) : pool[random() % pool.size()];
        const MyString escaped = MyString(text.data(), static_cast<int>(text.size())).escaped();
        const std::string shown(escaped.c_str(), static_cast<size_t>(escaped.size()));
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // count as below 0x20.
        for (const char c : shown)
            ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << testing::PrintToString(text);
        // A source text of the four characters \x1b and a single ESC byte are shown alike, so
        // reading back can't tell them apart. Such texts get only the control check above.
        if (text.find('\\') == std::string::npos) {
            ASSERT_EQ(readBack(shown), text) << testing::PrintToString(shown);
        }
    }
}

class FormatDiagnostic : public testing::TestWithParam<FormatCase> {};

// How the directives show escaped arguments; the format's own text is the
// program's and stays as it is.
TEST_P(FormatDiagnostic, Produces)
{
    const FormatCase& c = GetParam();
    const auto& a = c.arguments;
    // Only three arguments are given here. In the first table row the six directives thus use up
    // three texts, and the last three add nothing.
    const MyString result = format_diagnostic(c.format, argument(a, 0), argument(a, 1), argument(a, 2));
    EXPECT_STREQ(c.expected, result.c_str());
}

// The order of the steps is what these rows fix. Upper case comes first, so ESC ends as \x1b and
// not \X1B. The undefined number is recognised in the unescaped argument, so the ESC behind it
// vanishes with the digits. Padding comes last: ESC is four characters when shown, so "%6s" adds
// two blanks.
const FormatCase kDiagnostics[] = {
    {"every_text_directive", "%s%c%f%g%l%d", {"\r", "\t", "\033"}, "\\r\\t\\x1b"},
    {"quoted", "cannot load %q", {"a\033[2J.png"}, "cannot load \"a\\x1b[2J.png\""},
    {"upper_case_before_escaping", "%Q", {"file\033"}, "\"FILE\\x1b\""},
    {"upper_case_keeps_utf8",
     "%S",
     {"\xC3\xBC"
      "b\xEF\xBB\xBF"},
     "\xC3\xBC"
     "B\\u{feff}"},
    {"decimal_shown_escaped", "%d", {"12\r"}, "12\\r"},
    {"decimal_undefined", "%d", {"2147483647\033"}, "?"},
    {"bool_and_hex_made_by_the_directive", "%b %x", {"1\033", "255\r"}, "true ff"},
    {"width_counts_the_shown_text", "%6s|", {"\033"}, "\\x1b  |"},
    {"width_minus_counts_the_shown_text", "%-6s|", {"\t"}, "    \\t|"},
    {"format_text_kept", "line one\n\ttwo %s", {"\n"}, "line one\n\ttwo \\n"},
    {"percent_of_an_argument_kept", "%s", {"50%q"}, "50%q"},
};

INSTANTIATE_TEST_SUITE_P(Shown, FormatDiagnostic, testing::ValuesIn(kDiagnostics), CaseName());

// format_message makes texts that are not shown (a file's contents, a file
// name): its arguments go in byte for byte, up to a NUL.
TEST(FormatMessageText, ArgumentsGoInAsTheyAre)
{
    // Holds no NUL, so the C pointer carries all of it into the calls below, including the FF that
    // is never valid UTF-8.
    const std::string hostile = "\033]2;X\007\r\\\xEF\xBB\xBF\xFF";
    EXPECT_EQ("<" + hostile + ">", std::string(format_message("<%s>", hostile.c_str()).c_str()));
    EXPECT_EQ("\"" + hostile + "\"", std::string(format_message("%q", hostile.c_str()).c_str()));
    // The argument has five bytes, but only the two before the NUL go in; format_diagnostic would
    // show the NUL as \x00 and go on with "cd".
    EXPECT_STREQ("ab", format_message("%s", MyString("ab\0cd", 5)).c_str());
}

}  // namespace
