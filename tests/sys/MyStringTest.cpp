// MyString core: construction and the number conversions, assignment,
// checked indexing, concatenation, comparison and the case-changed copies.
#include "sys/core/MyString.h"

#include <gtest/gtest.h>

#include <utility>

#include <cfloat>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "support/CaseName.h"

namespace {

// Covers the value behaviour of MyString: what each constructor makes, that copies own their text
// while moves hand it over, and how operators, comparisons and substrings treat empty and boundary
// input. Tables drive the cases that differ only in data, and single tests follow one object
// through several steps. Text and size are often checked together because the class keeps both.
// Broken preconditions end the process, so those checks run as death tests that match the exit
// code and the message.
struct MadeCase {
    std::string name;
    // Building the string inside the lambda lets a row pick any constructor. The overload matters:
    // 'x' gives the text x and not its character code.
    std::function<MyString()> make;
    std::string expected;
};

using case_rows::operator<<;

// Hexadecimal output of negative numbers is 32 bits wide whatever the type, so -1L gives ffffffff,
// yet larger positive values keep their digits: 1099511627776 is 2^40 and gives 10000000000. Reals
// use six significant digits unless a precision is passed, so 1234567.0 becomes 1.23457e+06.
class MyStringMade : public testing::TestWithParam<MadeCase> {};

TEST_P(MyStringMade, HoldsTheText)
{
    const MadeCase& c = GetParam();
    const MyString made = c.make();
    // Built from pointer and size, so a NUL inside the text or a wrong size makes the comparison
    // fail instead of cutting it short.
    EXPECT_EQ(c.expected, std::string(made.c_str(), static_cast<size_t>(made.size())));
    EXPECT_EQ(static_cast<int>(c.expected.size()), made.size());
    EXPECT_EQ('\0', made.c_str()[made.size()]) << "NUL-terminated";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Construction, MyStringMade,
    testing::Values(
        MadeCase{"default_is_empty", [] { return MyString(); }, ""},
        MadeCase{"from_text", [] { return MyString("abc"); }, "abc"},
        MadeCase{"from_empty_text", [] { return MyString(""); }, ""},
        MadeCase{"pointer_and_length", [] { return MyString("abcdef", 3); }, "abc"},
        MadeCase{"pointer_and_zero_length", [] { return MyString("abcdef", 0); }, ""},
        MadeCase{"null_pointer_and_length", [] { return MyString(nullptr, 5); }, ""},
        MadeCase{"one_character", [] { return MyString('x'); }, "x"},
        MadeCase{"copy", [] { const MyString a("copied"); return MyString(a); }, "copied"},
        MadeCase{"int", [] { return MyString(-42); }, "-42"},
        MadeCase{"int_hex", [] { return MyString(255, true); }, "ff"},
        MadeCase{"int_minus_one_hex", [] { return MyString(-1, true); }, "ffffffff"},
        MadeCase{"int_min_hex", [] { return MyString(-2147483647 - 1, true); }, "80000000"},
        MadeCase{"unsigned", [] { return MyString(4294967295u); }, "4294967295"},
        MadeCase{"unsigned_hex", [] { return MyString(3735928559u, true); }, "deadbeef"},
        MadeCase{"long", [] { return MyString(1099511627776L); }, "1099511627776"},
        MadeCase{"long_hex_wide", [] { return MyString(1099511627776L, true); }, "10000000000"},
        MadeCase{"long_minus_one_hex_is_32_bit", [] { return MyString(-1L, true); }, "ffffffff"},
        MadeCase{"unsigned_long", [] { return MyString(18446744073709551615ul); }, "18446744073709551615"},
        MadeCase{"unsigned_long_hex", [] { return MyString(48879ul, true); }, "beef"},
        MadeCase{"long_long", [] { return MyString(-3221225472LL); }, "-3221225472"},
        MadeCase{"long_long_minus_one_hex_is_32_bit", [] { return MyString(-1LL, true); }, "ffffffff"},
        MadeCase{"unsigned_long_long", [] { return MyString(18446744073709551615ull); }, "18446744073709551615"},
        MadeCase{"double_whole", [] { return MyString(3.0); }, "3"},
        MadeCase{"double_six_digits", [] { return MyString(3.14159265); }, "3.14159"},
        MadeCase{"double_precision_3", [] { return MyString(3.14159265, 3); }, "3.14"},
        MadeCase{"double_large_general", [] { return MyString(1234567.0); }, "1.23457e+06"},
        MadeCase{"double_small_general", [] { return MyString(0.0000001); }, "1e-07"},
        MadeCase{"double_negative", [] { return MyString(-0.5); }, "-0.5"},
        MadeCase{"float_tenth", [] { return MyString(0.1f); }, "0.1"},
        MadeCase{"float_precision_2", [] { return MyString(2.71828f, 2); }, "2.7"},
        MadeCase{"float_undefined_real", [] { return MyString(FLT_MAX); }, "3.40282e+38"}),
    CaseName());
// clang-format on

TEST(MyString, EmptyStringPointsToANul)
{
    const MyString empty;
    // Fatal on failure, because the next line reads through the pointer.
    ASSERT_NE(nullptr, empty.c_str());
    EXPECT_EQ('\0', empty.c_str()[0]);
    EXPECT_EQ(0, empty.size());
}

TEST(MyString, CopiesAreIndependent)
{
    MyString original("abc");
    const MyString copy(original);
    MyString assigned;
    assigned = original;
    // Written only after both copies exist: if either shared the buffer, the X would show up in
    // it.
    original[0] = 'X';
    EXPECT_STREQ("Xbc", original.c_str());
    EXPECT_STREQ("abc", copy.c_str());
    EXPECT_STREQ("abc", assigned.c_str());
    // With plain char pointers this compares addresses, not texts.
    EXPECT_NE(original.c_str(), copy.c_str());
}

TEST(MyString, AssignmentToItselfAndFromItsOwnText)
{
    MyString text("same");
    const MyString& alias = text;
    // Goes through a reference to the same object. An assignment that released its buffer before
    // reading the source would lose the text here.
    text = alias;
    EXPECT_STREQ("same", text.c_str());
    text = text.c_str();  // the new text lives in the buffer being replaced
    EXPECT_STREQ("same", text.c_str());
    // The source starts in the middle of the buffer being replaced, so the two letters have to be
    // copied before that buffer is released or overwritten.
    text = text.c_str() + 2;
    EXPECT_STREQ("me", text.c_str());
    EXPECT_EQ(2, text.size());
    text = "";
    EXPECT_EQ(0, text.size());
}

TEST(MyString, MovesHandOverTheBufferAndLeaveTheSourceEmpty)
{
    MyString source("a long enough text");
    // Remembered so that the checks below can compare addresses and tell a handover from a copy
    // with equal text.
    const char* buffer = source.c_str();
    MyString moved(std::move(source));
    EXPECT_EQ(buffer, moved.c_str()) << "no copy";
    EXPECT_STREQ("", source.c_str());
    EXPECT_EQ(0, source.size());

    // A moved-from string is an ordinary empty string: every operation works
    // on it, including being moved from again and written to.
    MyString again(std::move(source));
    EXPECT_STREQ("", again.c_str());
    source += "re";
    source = source + MyString("used");
    // "re" and "used" make six characters, and padding to 8 with false adds the dots behind them.
    source.pad('.', 8, false);
    EXPECT_STREQ("reused..", source.c_str());

    MyString assigned("old");
    assigned = std::move(moved);
    EXPECT_EQ(buffer, assigned.c_str());
    EXPECT_STREQ("a long enough text", assigned.c_str());
    EXPECT_EQ(0, moved.size());
    MyString& alias = assigned;
    // A move that frees its own buffer and then takes the source's would destroy the text when
    // both are the same object; it has to stay whole.
    assigned = std::move(alias);
    EXPECT_STREQ("a long enough text", assigned.c_str());
}

TEST(MyString, IndexReadsAndWrites)
{
    MyString text("abc");
    // The const reference selects the reading form of the index operator, while text itself uses
    // the one that returns something assignable.
    const MyString& read_only = text;
    EXPECT_EQ('a', read_only[0]);
    EXPECT_EQ('c', read_only[2]);
    text[1] = 'B';
    EXPECT_STREQ("aBc", text.c_str());
}

TEST(MyString, CopyOfTheTextIsAnArrayOfItsOwn)
{
    const MyString text("hello");
    // The caller owns the array and must release it with delete[], as it doesn't belong to the
    // string.
    char* copy = text.c_copy();
    EXPECT_STREQ("hello", copy);
    EXPECT_NE(text.c_str(), copy);
    delete[] copy;
    // The temporary string is gone at the end of this statement, so the array read on the next
    // line has to be independent of it.
    char* empty = MyString().c_copy();
    EXPECT_STREQ("", empty);
    delete[] empty;
}

TEST(MyString, WritesToAStream)
{
    std::ostringstream out;
    out << MyString("to") << '|' << MyString();
    EXPECT_EQ("to|", out.str());
}

// The position check of both forms of the index operator.
const char kIndexFailure[] =
    "src/sys/core/MyString\\.cpp:[0-9]+: failed assertion `\\(pos >= 0\\) && \\(pos<m_size\\)`";

TEST(MyStringDeathTest, IndexOutsideTheTextIsAnAssertion)
{
    // EXPECT_EXIT runs the block in a child process, which must end with code 1 and print the
    // expected message. An empty string has no valid index, not even 0.
    EXPECT_EXIT(
        {
            const MyString empty;
            static_cast<void>(empty[0]);
        },
        testing::ExitedWithCode(1), kIndexFailure);
    // Index 3 is where the terminating NUL stands. It can be read through c_str(), but the
    // operator accepts only positions below the size.
    EXPECT_EXIT(
        {
            const MyString text("abc");
            static_cast<void>(text[3]);
        },
        testing::ExitedWithCode(1), kIndexFailure);
    EXPECT_EXIT(
        {
            MyString text("abc");
            text[-1] = 'x';
        },
        testing::ExitedWithCode(1), kIndexFailure);
    EXPECT_EXIT(
        {
            MyString text("abc");
            text[3] = 'x';
        },
        testing::ExitedWithCode(1), kIndexFailure);
}

// A null text is a broken invariant, reported as such rather than a crash.
TEST(MyStringDeathTest, NullTextIsAnAssertion)
{
    const char* none = nullptr;
    // The braces are needed: with parentheses the statement would declare a new variable called
    // none instead of building a string from the null pointer. Given a length as well, a null
    // pointer is accepted and makes an empty string.
    EXPECT_EXIT(MyString{none}, testing::ExitedWithCode(1),
                "src/sys/core/MyString\\.cpp:[0-9]+: failed assertion `text != 0`");
    EXPECT_EXIT(
        {
            MyString text("x");
            text = none;
        },
        testing::ExitedWithCode(1), "src/sys/core/MyString\\.cpp:[0-9]+: failed assertion `text != 0`");
}

// Each lambda returns the joined string by value, so operators that change their left side and
// those that make a new string fit the same table.
struct JoinCase {
    std::string name;
    std::function<MyString()> make;
    std::string expected;
};

// Appending a string to itself is the delicate row: the source grows while it is being read, so
// its length and characters must be taken as they were before. "ab" has to become "abab".
class MyStringConcatenation : public testing::TestWithParam<JoinCase> {};

TEST_P(MyStringConcatenation, Joins)
{
    const JoinCase& c = GetParam();
    const MyString made = c.make();
    EXPECT_STREQ(c.expected.c_str(), made.c_str());
    EXPECT_EQ(static_cast<int>(c.expected.size()), made.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Operators, MyStringConcatenation,
    testing::Values(
        JoinCase{"append_string", [] { MyString a("ab"); a += MyString("cd"); return a; }, "abcd"},
        JoinCase{"append_literal", [] { MyString a("ab"); a += "cd"; return a; }, "abcd"},
        JoinCase{"append_character", [] { MyString a("ab"); a += 'c'; return a; }, "abc"},
        JoinCase{"append_to_empty", [] { MyString a; a += "x"; return a; }, "x"},
        JoinCase{"append_empty", [] { MyString a("x"); a += MyString(); return a; }, "x"},
        JoinCase{"append_itself", [] { MyString a("ab"); a += a; return a; }, "abab"},
        JoinCase{"string_plus_string", [] { return MyString("ab") + MyString("cd"); }, "abcd"},
        JoinCase{"string_plus_literal", [] { return MyString("ab") + "cd"; }, "abcd"},
        JoinCase{"character_plus_string", [] { return 'a' + MyString("bc"); }, "abc"},
        JoinCase{"literal_plus_string", [] { return "ab" + MyString("cd"); }, "abcd"},
        JoinCase{"chain", [] { return "a" + MyString("b") + "c" + MyString('d'); }, "abcd"},
        JoinCase{"left_operand_unchanged",
                 [] { const MyString a("a"); const MyString b = a + "b"; return a + "|" + b; }, "a|ab"}),
    CaseName());
// clang-format on

struct CompareCase {
    std::string name;
    const char* left;
    const char* right;
    bool equal;
    // Order goes by unsigned bytes. The byte 0xe9 is 233 and sorts after z, 122; compared as
    // signed characters it would be -23 and come first.
    bool less;
    bool equals_ignoring_case;
    bool starts_with;
    // The row "abcabc" with "abc" needs the end itself examined: a search that stops at the first
    // match finds position 0 and would wrongly answer no.
    bool ends_with;
    bool contains;
};

class MyStringComparison : public testing::TestWithParam<CompareCase> {};

// One row checks several operations on the same pair, so they can't drift apart: != must be the
// opposite of ==, and equals with true must agree with ==. An empty right side counts as prefix,
// suffix and content of any left side in the table.
TEST_P(MyStringComparison, Compares)
{
    const CompareCase& c = GetParam();
    const MyString left(c.left);
    const MyString right(c.right);
    EXPECT_EQ(c.equal, left == right);
    EXPECT_EQ(!c.equal, left != right);
    EXPECT_EQ(c.less, left < right);
    EXPECT_EQ(c.equal, left.equals(right, true));
    EXPECT_EQ(c.equals_ignoring_case, left.equals(right, false));
    EXPECT_EQ(c.starts_with, left.starts_with(right));
    EXPECT_EQ(c.ends_with, left.ends_with(right));
    EXPECT_EQ(c.contains, left.contains(right));
}

// Columns: equal, less, equals ignoring case, starts_with, ends_with, contains.
INSTANTIATE_TEST_SUITE_P(
    Pairs, MyStringComparison,
    testing::Values(CompareCase{"same", "abc", "abc", true, false, true, true, true, true},
                    CompareCase{"case_differs", "ABC", "abc", false, true, true, false, false, false},
                    CompareCase{"longer_other", "abc", "abcd", false, true, false, false, false, false},
                    CompareCase{"prefix", "abcdef", "abc", false, false, false, true, false, true},
                    CompareCase{"suffix", "abcdef", "def", false, true, false, false, true, true},
                    CompareCase{"suffix_also_earlier", "abcabc", "abc", false, false, false, true, true, true},
                    CompareCase{"inside", "abcdef", "cd", false, true, false, false, false, true},
                    CompareCase{"empty_other", "abc", "", false, false, false, true, true, true},
                    CompareCase{"both_empty", "", "", true, false, true, true, true, true},
                    CompareCase{"empty_left", "", "a", false, true, false, false, false, false},
                    CompareCase{"bytes_compare_unsigned", "\xe9", "z", false, false, false, false, false, false},
                    CompareCase{"upper_before_lower", "B", "a", false, true, false, false, false, false}),
    CaseName());

TEST(MyString, OrdersMapKeysByteWise)
{
    std::map<MyString, int> keys{{"b", 2}, {"a", 1}, {"B", 0}, {"ab", 3}};
    std::string order;
    for (const auto& key : keys)
        order += std::string(key.first.c_str()) + ",";
    // Upper-case B is 66 and a is 97, so B comes first, and "a" precedes "ab" because a prefix
    // sorts before the longer text.
    EXPECT_EQ("B,a,ab,b,", order);
}

struct SubstringCase {
    std::string name;
    const char* text;
    unsigned int index;
    // A count of -1 becomes 4294967295, and index 1 plus that count wraps to 0 in 32 bits. The end
    // therefore has to be limited by what remains after the index, not by a plain sum.
    unsigned int count;
    const char* expected;
};

class MyStringSubstring : public testing::TestWithParam<SubstringCase> {};

TEST_P(MyStringSubstring, Cuts)
{
    const SubstringCase& c = GetParam();
    // The substring is a temporary that lives until the end of this statement, long enough for the
    // comparison to read its text.
    EXPECT_STREQ(c.expected, MyString(c.text).substring(c.index, c.count).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MyStringSubstring,
    testing::Values(SubstringCase{"inside", "abcdef", 2, 3, "cde"},
                    SubstringCase{"past_the_end", "abcdef", 4, 10, "ef"},
                    SubstringCase{"index_at_size", "abcdef", 6, 1, ""},
                    SubstringCase{"index_beyond_size", "abcdef", 60, 1, ""},
                    SubstringCase{"minus_one_means_to_the_end", "abcdef", 1, static_cast<unsigned int>(-1), "bcdef"},
                    SubstringCase{"zero_count", "abcdef", 1, 0, ""}, SubstringCase{"whole", "abcdef", 0, 6, "abcdef"},
                    SubstringCase{"of_empty", "", 0, 3, ""}),
    CaseName());

TEST(MyString, CaseChangedCopiesChangeOnlyAsciiLetters)
{
    // The last byte lies outside ASCII and must pass through both conversions unchanged, as must
    // the digit and the hyphen.
    const MyString text("aBc1-z\xe9");
    EXPECT_STREQ("ABC1-Z\xe9", text.to_upper().c_str());
    EXPECT_STREQ("abc1-z\xe9", text.to_lower().c_str());
    EXPECT_STREQ("aBc1-z\xe9", text.c_str()) << "the original is unchanged";
    EXPECT_STREQ("", MyString().to_upper().c_str());
}

}  // namespace
