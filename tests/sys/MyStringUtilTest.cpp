// MyString utilities: searches, replacement, before/after, split and join,
// padding, number parsing, regular expressions, paths and the expansion of
// environment variables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/TempDir.h"
#include "sys/core/MyString.h"

namespace {

// --- character-set searches ------------------------------------------------

enum class Search { first_of, first_not_of, last_of, last_not_of };

// One row drives one of four searches, and start and expected are read the same way for each
// search apart from the exceptions noted below.
struct SearchCase {
    std::string name;
    Search search;
    const char* text;
    const char* set;
    // The forward searches include this position: "..a." from 1 finds the a at 2. For last_of it
    // is exclusive: "a/b/c" from 3 skips the slash at 3 and gives 1. A start of -1 means the end
    // for the backward searches, while first_of clips it to the size and finds nothing.
    int start;
    // -1 stands for not found, except that first_not_of gives the size when the remaining text is
    // all in the set: 3 for "abc", even from start 10. Empty text gives -1 in all four searches,
    // so first_not_of does not return its size of 0 there.
    int expected;
};

using case_rows::operator<<;

class MyStringSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(MyStringSearch, Finds)
{
    const SearchCase& c = GetParam();
    const MyString text(c.text);
    // Only gives the variable a defined value; the switch covers the four enumerators, so a new
    // one needs its own case here or the row would be compared with 0.
    int found = 0;
    switch (c.search) {
    case Search::first_of: found = text.find_first_of(c.set, c.start); break;
    case Search::first_not_of: found = text.find_first_not_of(c.set, c.start); break;
    case Search::last_of: found = text.find_last_of(c.set, c.start); break;
    case Search::last_not_of: found = text.find_last_not_of(c.set, c.start); break;
    }
    EXPECT_EQ(c.expected, found);
}

// A set of two single characters, not a sequence: in "a/b\\c" the slash at 1 and the backslash at
// 3 both match on their own.
const char* const kSeparators = "/\\";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CharacterSets, MyStringSearch,
    testing::Values(
        SearchCase{"first_not_of_all_match_gives_size", Search::first_not_of, "abc", IDENTIFIER_CHARACTERS, 0, 3},
        SearchCase{"first_not_of_finds_dot", Search::first_not_of, "ab.c", IDENTIFIER_CHARACTERS, 0, 2},
        SearchCase{"first_not_of_from_start", Search::first_not_of, "..a.", ".", 1, 2},
        SearchCase{"first_not_of_start_beyond_size_clipped", Search::first_not_of, "abc", "x", 10, 3},
        SearchCase{"first_of", Search::first_of, "a/b\\c", kSeparators, 0, 1},
        SearchCase{"first_of_from_start", Search::first_of, "a/b\\c", kSeparators, 2, 3},
        SearchCase{"first_of_none", Search::first_of, "abc", kSeparators, 0, -1},
        SearchCase{"first_of_negative_start_clipped_to_size", Search::first_of, "a/b", kSeparators, -1, -1},
        SearchCase{"last_of_from_end", Search::last_of, "a/b/c", kSeparators, -1, 3},
        SearchCase{"last_of_none", Search::last_of, "abc", kSeparators, -1, -1},
        SearchCase{"last_of_looks_before_start", Search::last_of, "a/b/c", kSeparators, 3, 1},
        SearchCase{"last_of_backslash", Search::last_of, "a\\b", kSeparators, -1, 1},
        SearchCase{"last_not_of", Search::last_not_of, "ab//", "/", -1, 1},
        SearchCase{"last_not_of_all_match", Search::last_not_of, "///", "/", -1, -1},
        SearchCase{"empty_first_of", Search::first_of, "", "a", 0, -1},
        SearchCase{"empty_first_not_of", Search::first_not_of, "", "a", 0, -1},
        SearchCase{"empty_last_of", Search::last_of, "", "a", -1, -1},
        SearchCase{"empty_last_not_of", Search::last_not_of, "", "a", -1, -1}),
    CaseName());
// clang-format on

struct FindCase {
    std::string name;
    const char* text;
    const char* sought;
    // Inclusive, so "abcabc" from 2 finds the second "bc" at 4. A negative start finds nothing
    // rather than counting from the end, unlike last_of above.
    int start;
    // An empty sought text is found at start itself, so "abc" from 1 gives 1. That needs a start
    // below the size: empty text from 0 gives -1, just as "abc" from 3 does.
    int expected;
};

class MyStringFind : public testing::TestWithParam<FindCase> {};

TEST_P(MyStringFind, Finds)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(c.expected, MyString(c.text).find(c.sought, c.start));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MyStringFind,
    testing::Values(FindCase{"first", "abcabc", "bc", 0, 1}, FindCase{"from_start", "abcabc", "bc", 2, 4},
                    FindCase{"absent", "abcabc", "x", 0, -1}, FindCase{"start_at_size", "abc", "c", 3, -1},
                    FindCase{"negative_start", "abc", "a", -1, -1}, FindCase{"empty_text", "", "", 0, -1},
                    FindCase{"empty_sought", "abc", "", 1, 1}),
    CaseName());

// --- replace_all -------------------------------------------------------------

struct ReplaceCase {
    std::string name;
    const char* text;
    // An empty old text matches nowhere, so the call leaves the text alone instead of inserting
    // between the characters.
    const char* old_text;
    const char* new_text;
    const char* expected;
    // Tells whether the text changed, not whether old_text occurs: replacing "b" by "b" in "abc"
    // gives false.
    bool replaced;
};

class MyStringReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(MyStringReplace, ReplacesEveryOccurrence)
{
    const ReplaceCase& c = GetParam();
    MyString text(c.text);
    // replace_all edits text in place and returns only the flag, so it has to run before the
    // contents are compared.
    EXPECT_EQ(c.replaced, text.replace_all(c.old_text, c.new_text));
    EXPECT_STREQ(c.expected, text.c_str());
}

// In the first row each of the three a's becomes "aa", giving six. The search goes on behind the
// inserted text; looking at it again would find a new "a" each time and not end.
INSTANTIATE_TEST_SUITE_P(Texts, MyStringReplace,
                         testing::Values(ReplaceCase{"new_contains_old_not_searched_again", "aaa", "a", "aa", "aaaaaa",
                                                     true},
                                         ReplaceCase{"every_occurrence", "a.b.c", ".", "/", "a/b/c", true},
                                         ReplaceCase{"longer_old", "xabcxabc", "abc", "-", "x-x-", true},
                                         ReplaceCase{"to_empty", "a-b-", "-", "", "ab", true},
                                         ReplaceCase{"at_both_ends", "ab_ab", "ab", "c", "c_c", true},
                                         ReplaceCase{"nothing_found", "abc", "x", "y", "abc", false},
                                         ReplaceCase{"empty_old_does_nothing", "abc", "", "y", "abc", false},
                                         ReplaceCase{"old_equal_new_does_nothing", "abc", "b", "b", "abc", false}),
                         CaseName());

// --- after / before ----------------------------------------------------------

TEST(MyStringUtil, AfterAndBefore)
{
    // The second argument picks the separator: true cuts at the last one, false at the first. The
    // separator itself belongs to neither side.
    const MyString text("a.b.c");
    EXPECT_STREQ("c", text.after('.', true).c_str());
    EXPECT_STREQ("b.c", text.after('.', false).c_str());
    EXPECT_STREQ("a.b", text.before('.', true).c_str());
    EXPECT_STREQ("a", text.before('.', false).c_str());
    // With no separator, after gives nothing and before gives the whole text, so the two together
    // still hold all of it. A separator at the edge gives an empty side, as the next two lines
    // show.
    EXPECT_STREQ("", MyString("abc").after('.').c_str());
    EXPECT_STREQ("abc", MyString("abc").before('.').c_str());
    EXPECT_STREQ("", MyString("abc.").after('.', true).c_str());
    EXPECT_STREQ("", MyString(".abc").before('.').c_str());

    // The overload taking a string treats it as a set of separators. Here they stand at 3 and 7:
    // the last cut leaves "file" and "dir/sub", and the first, which is also the default, leaves
    // "sub\\file".
    const MyString path("dir/sub\\file");
    EXPECT_STREQ("file", path.after("/\\", true).c_str());
    EXPECT_STREQ("sub\\file", path.after("/\\").c_str());
    EXPECT_STREQ("dir/sub", path.before("/\\", true).c_str());
}

// --- split / join_list -------------------------------------------------------

struct SplitCase {
    std::string name;
    const char* text;
    // n separators give n + 1 pieces, with empty ones kept: "a,b," has two commas and three
    // pieces. Empty text is the exception and gives no piece, not one empty piece.
    std::vector<std::string> pieces;
};

class MyStringSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(MyStringSplit, Pieces)
{
    const SplitCase& c = GetParam();
    // Copied into standard strings so that one comparison covers the count, order and text of the
    // pieces, and a failure prints both lists.
    std::vector<std::string> pieces;
    // Before C++23 the temporary MyString is destroyed before the loop body runs, so this form
    // relies on split returning pieces that own their text.
    for (const MyString& piece : MyString(c.text).split(','))
        pieces.emplace_back(piece.c_str());
    EXPECT_EQ(c.pieces, pieces);
}

INSTANTIATE_TEST_SUITE_P(Texts, MyStringSplit,
                         testing::Values(SplitCase{"trailing_separator", "a,b,", {"a", "b", ""}},
                                         SplitCase{"leading_separator", ",a", {"", "a"}},
                                         SplitCase{"empty_gives_nothing", "", {}},
                                         SplitCase{"no_separator", "abc", {"abc"}},
                                         SplitCase{"only_separator", ",", {"", ""}},
                                         SplitCase{"adjacent_separators", "a,,b", {"a", "", "b"}}),
                         CaseName());

TEST(MyStringUtil, JoinList)
{
    // The null entry ends the list when no count is passed.
    const char* const items[] = {"one", "two", "three", nullptr};
    // The arguments are the opening character, the closing character and the separator. The
    // separator goes between items only, so none follows the last.
    EXPECT_STREQ("\"one\"\n\"two\"\n\"three\"", MyString::join_list(items, '"', '"', '\n').c_str());
    EXPECT_STREQ("\"one\"\n\"two\"", MyString::join_list(items, '"', '"', '\n', 2).c_str());
    // A count of 0 means no items; it is not taken as "no limit".
    EXPECT_STREQ("", MyString::join_list(items, '"', '"', '\n', 0).c_str());
    // '\0' as the opening character means none is written, so each item here gets only its closing
    // semicolon.
    EXPECT_STREQ("one;,two;,three;", MyString::join_list(items, '\0', ';', ',').c_str());
    EXPECT_STREQ("[one],[two]", MyString::join_list(items, '[', ']', ',', 2).c_str());
    // no closing character at all: the size counts only the characters written
    const MyString bare = MyString::join_list(items, '\0', '\0', ',');
    EXPECT_STREQ("one,two,three", bare.c_str());
    // 3 + 3 + 5 letters and 2 commas make 13. The comparison of C strings stops at the first null
    // and would miss extra null characters counted in the size.
    EXPECT_EQ(13, bare.size());
    const char* const none[] = {nullptr};
    EXPECT_STREQ("", MyString::join_list(none, '"', '"', '\n').c_str());
    // exactly count entries and no terminating null: nothing past them is read
    const char* const counted[2] = {"x", "y"};
    EXPECT_STREQ("<x>|<y>", MyString::join_list(counted, '<', '>', '|', 2).c_str());
    // The null wins over a larger count. This array has four entries, so going on to the count of
    // 5 would read past its end.
    const char* const stops_early[] = {"a", nullptr, "b", nullptr};
    EXPECT_STREQ("(a)", MyString::join_list(stops_early, '(', ')', ',', 5).c_str());
}

// --- pad -----------------------------------------------------------------------

TEST(MyStringUtil, Pad)
{
    MyString seven("7");
    // true pads in front and false at the back, up to a total width of 3, not by 3 characters. The
    // object itself is changed, which the size check on seven confirms.
    EXPECT_STREQ("007", seven.pad('0', 3, true).c_str());
    EXPECT_EQ(3, seven.size());
    MyString back("ab");
    EXPECT_STREQ("ab...", back.pad('.', 5, false).c_str());
    MyString wide("abcdef");
    // A width below the current size, negative ones included, leaves the text as it is; pad does
    // not cut.
    EXPECT_STREQ("abcdef", wide.pad('0', 3, true).c_str());
    EXPECT_STREQ("abcdef", wide.pad('0', -4, false).c_str());
    MyString empty;
    EXPECT_STREQ("  ", empty.pad(' ', 2, false).c_str());
    MyString large("x");
    EXPECT_EQ(1000000, large.pad(' ', 1000000, true).size());
    // Padding in front puts 999999 blanks at indexes 0 to 999998, so the original x ends up at the
    // last index.
    EXPECT_EQ('x', large[999999]);
    EXPECT_EQ(' ', large[0]);
}

// --- to_number -----------------------------------------------------------------

struct NumberCase {
    std::string name;
    const char* text;
    // Needed even for text starting with "0x": with the flag off, "0x1A" reads the 0, stops at the
    // x and succeeds with 0. With it on, the prefix is optional.
    bool hexadecimal;
    bool ok;
    int value;  // checked only when ok
};

class MyStringToNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(MyStringToNumber, Reads)
{
    const NumberCase& c = GetParam();
    // No row expects -999, so a call that reports success without storing a number fails the
    // comparison below.
    int value = -999;
    EXPECT_EQ(c.ok, MyString(c.text).to_number(value, c.hexadecimal));
    // After a failed read the content of value is left open, so callers should go by the returned
    // flag.
    if (c.ok) {
        EXPECT_EQ(c.value, value);
    }
}

// Leading blanks and trailing text are accepted, but at least one digit is needed. 2147483648, one
// above the largest int, fails instead of wrapping. The smallest int is written as a subtraction
// because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, MyStringToNumber,
    testing::Values(NumberCase{"decimal", "42", false, true, 42}, NumberCase{"leading_blank", " 42", false, true, 42},
                    NumberCase{"negative", "-17", false, true, -17}, NumberCase{"plus_sign", "+5", false, true, 5},
                    NumberCase{"text_after_ignored", "12abc", false, true, 12},
                    NumberCase{"hex", "ff", true, true, 255}, NumberCase{"hex_prefix", "0x1A", true, true, 26},
                    NumberCase{"hex_upper_digits", "FF", true, true, 255},
                    NumberCase{"hex_flag_off_reads_zero", "0x1A", false, true, 0},
                    NumberCase{"largest", "2147483647", false, true, 2147483647},
                    NumberCase{"smallest", "-2147483648", false, true, -2147483647 - 1},
                    NumberCase{"not_a_number", "x", false, false, 0}, NumberCase{"empty", "", false, false, 0},
                    NumberCase{"blank_only", "   ", false, false, 0},
                    NumberCase{"out_of_range", "2147483648", false, false, 0},
                    NumberCase{"hex_not_a_digit", "g1", true, false, 0}),
    CaseName());

// --- matches ---------------------------------------------------------------------

TEST(MyStringUtil, MatchesExtendedRegularExpressions)
{
    // A pattern may match anywhere in the text unless anchored: the first one finds "12.png" in
    // the middle, while "^[0-9]" fails on the leading i.
    const MyString name("image12.png");
    EXPECT_TRUE(name.matches("[0-9]+[.]png$"));
    EXPECT_FALSE(name.matches("^[0-9]"));
    // An unclosed group is not a valid pattern, and that is reported as no match.
    EXPECT_FALSE(name.matches("("));
    EXPECT_TRUE(name.matches("(jpg|png)"));
    // An empty pattern matches, unlike the empty old text of replace_all.
    EXPECT_TRUE(name.matches(""));
    EXPECT_FALSE(MyString("image.PNG").matches("png"));
}

// --- paths -----------------------------------------------------------------------

struct PathCase {
    std::string name;
    const char* path;
    // The text before the last slash or backslash, without that separator, so "/file" gives an
    // empty text. With no separator it is ".", which join_path drops again, so "file.png" survives
    // being split and joined.
    const char* directory_part;
    // Empty when the path ends in a separator: "dir/" is read as a directory with no file.
    const char* file_part;
};

class MyStringPathParts : public testing::TestWithParam<PathCase> {};

TEST_P(MyStringPathParts, Split)
{
    const PathCase& c = GetParam();
    EXPECT_STREQ(c.directory_part, MyString::directory_part(c.path).c_str());
    EXPECT_STREQ(c.file_part, MyString::file_part(c.path).c_str());
}

INSTANTIATE_TEST_SUITE_P(Paths, MyStringPathParts,
                         testing::Values(PathCase{"nested", "dir/sub/file.png", "dir/sub", "file.png"},
                                         PathCase{"bare_name", "file.png", ".", "file.png"},
                                         PathCase{"root_file", "/file", "", "file"},
                                         PathCase{"backslashes", "c:\\dir\\f.txt", "c:\\dir", "f.txt"},
                                         PathCase{"mixed", "a\\b/c", "a\\b", "c"},
                                         PathCase{"trailing_separator", "dir/", "dir", ""},
                                         PathCase{"empty", "", ".", ""}),
                         CaseName());

TEST(MyStringUtil, JoinPath)
{
    // A directory of exactly "." or "" adds nothing. The test is on the whole text, so "./" below
    // is treated like any other directory.
    EXPECT_STREQ("x", MyString::join_path(".", "x").c_str());
    EXPECT_STREQ("x", MyString::join_path("", "x").c_str());
    EXPECT_STREQ("a/x", MyString::join_path("a", "x").c_str());
    // A slash is added without looking for one already there, so "a/" and "x" give two.
    EXPECT_STREQ("a//x", MyString::join_path("a/", "x").c_str());
    EXPECT_STREQ(".//x", MyString::join_path("./", "x").c_str());
    // An empty name still gets the slash in front of it.
    EXPECT_STREQ("a/", MyString::join_path("a", "").c_str());
}

TEST(MyStringUtil, PrefixDirectory)
{
    MyString relative("x.png");
    // The first argument is changed in place.
    MyString::prefix_directory(relative, "images");
    EXPECT_STREQ("images/x.png", relative.c_str());
    MyString absolute("/x.png");
    MyString::prefix_directory(absolute, "images");
    EXPECT_STREQ("/x.png", absolute.c_str());
    // A leading backslash is enough to keep the path unprefixed here, although is_absolute_path
    // says false for the same text.
    MyString backslashed("\\x.png");
    MyString::prefix_directory(backslashed, "images");
    EXPECT_STREQ("\\x.png", backslashed.c_str());
    MyString here("x.png");
    MyString::prefix_directory(here, ".");
    EXPECT_STREQ("x.png", here.c_str());
}

struct AbsoluteCase {
    std::string name;
    const char* path;
    // Either a leading slash, or a letter, a colon and a separator together. "c:x" lacks the
    // separator and "1:/x" lacks the letter, so both are relative.
    bool absolute;
};

class MyStringIsAbsolute : public testing::TestWithParam<AbsoluteCase> {};

TEST_P(MyStringIsAbsolute, Decides)
{
    const AbsoluteCase& c = GetParam();
    // false turns off the expansion of environment variables, so the path is judged as written.
    EXPECT_EQ(c.absolute, MyString::is_absolute_path(c.path, false));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MyStringIsAbsolute,
    testing::Values(AbsoluteCase{"slash", "/usr", true}, AbsoluteCase{"drive_slash", "c:/x", true},
                    AbsoluteCase{"drive_backslash", "C:\\x", true}, AbsoluteCase{"drive_alone", "c:", false},
                    AbsoluteCase{"drive_no_separator", "c:x", false}, AbsoluteCase{"digit_drive", "1:/x", false},
                    AbsoluteCase{"single_letter", "c", false}, AbsoluteCase{"relative", "usr/bin", false},
                    AbsoluteCase{"backslash_first", "\\x", false}, AbsoluteCase{"empty", "", false}),
    CaseName());

TEST(MyStringUtil, IsAbsolutePathExpandsWhenAsked)
{
    setenv("QB_TEST_ROOT", "/root/dir", 1);
    // Unexpanded, the text starts with a dollar sign and counts as relative. Expanded, it becomes
    // "/root/dir/x".
    EXPECT_FALSE(MyString::is_absolute_path("$QB_TEST_ROOT/x", false));
    EXPECT_TRUE(MyString::is_absolute_path("$QB_TEST_ROOT/x", true));
    // The environment belongs to the whole process, so the variable would otherwise stay set for
    // later tests.
    unsetenv("QB_TEST_ROOT");
}

TEST(MyStringUtil, AbsolutePath)
{
    TempDir dir;
    char previous[4096];
    // Saved before the change of directory so that the test can go back. The assertions end the
    // test on failure, as the later steps would use a buffer that was not filled.
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    char here[4096];
    // Asked from the system instead of taken from dir, because getcwd resolves symbolic links and
    // the two texts can differ.
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    EXPECT_EQ(std::string(here) + "/a/b", MyString::absolute_path("a/b").c_str());
    // The current directory, a slash and the given path are put together as they are, so an empty
    // path leaves a trailing slash.
    EXPECT_EQ(std::string(here) + "/", MyString::absolute_path("").c_str());
    EXPECT_STREQ("/already/there", MyString::absolute_path("/already/there").c_str());
    EXPECT_EQ(std::string(here) + "/./x", MyString::absolute_path("./x").c_str()) << "not normalised";
    // The working directory is shared by the whole process. The checks above do not return early
    // on failure, so this is reached even when one of them fails.
    ASSERT_EQ(0, chdir(previous));
}

// --- expand_environment ------------------------------------------------------------

struct ExpandCase {
    std::string name;
    const char* text;
    const char* expected;
};

// HOME set to /h for the test (and put back), UNSET not set.
class MyStringExpand : public testing::TestWithParam<ExpandCase> {
protected:
    // Runs before each row, so the rows do not depend on each other or on the user's environment.
    void SetUp() override
    {
        // The text is copied into m_home before setenv runs, since changing the variable may
        // invalidate the pointer that getenv returned.
        const char* home = std::getenv("HOME");
        m_had_home = home != nullptr;
        if (m_had_home)
            m_home = home;
        setenv("HOME", "/h", 1);
        // Set but empty differs from not set: "a$QB_EMPTY/b" becomes "a/b", while an unset name is
        // written back.
        setenv("QB_EMPTY", "", 1);
        unsetenv("UNSET");
    }
    void TearDown() override
    {
        // A HOME that was missing is removed again, not left as an empty variable.
        if (m_had_home)
            setenv("HOME", m_home.c_str(), 1);
        else
            unsetenv("HOME");
        unsetenv("QB_EMPTY");
    }

private:
    bool m_had_home = false;
    // Meaningful only while m_had_home is true; an empty text alone could also be a HOME that was
    // set to nothing.
    std::string m_home;
};

TEST_P(MyStringExpand, Expands)
{
    const ExpandCase& c = GetParam();
    EXPECT_STREQ(c.expected, MyString::expand_environment(c.text).c_str());
}

// A name is a run of identifier characters. After an opening brace or parenthesis, one character
// behind the name is dropped whatever it is: in "${HOME/x" that is the slash, giving "/h" and "x".
// Unset or empty bracketed names come back with braces, so "$(UNSET)" turns into "${UNSET}" and
// "a${" into "a${}".
INSTANTIATE_TEST_SUITE_P(
    Texts, MyStringExpand,
    testing::Values(ExpandCase{"plain", "$HOME/x", "/h/x"}, ExpandCase{"braces", "${HOME}/x", "/h/x"},
                    ExpandCase{"parentheses", "$(HOME)/x", "/h/x"},
                    ExpandCase{"unset_braces_written_back", "${UNSET}/x", "${UNSET}/x"},
                    ExpandCase{"unset_parentheses_written_back_braced", "$(UNSET)/x", "${UNSET}/x"},
                    ExpandCase{"unset_plain_written_back", "$UNSET/x", "$UNSET/x"},
                    ExpandCase{"dollar_last_unchanged", "price$", "price$"}, ExpandCase{"only_dollar", "$", "$"},
                    ExpandCase{"no_variable", "a/b", "a/b"}, ExpandCase{"empty_text", "", ""},
                    ExpandCase{"two_variables", "$HOME$HOME", "/h/h"},
                    ExpandCase{"name_ends_at_non_identifier", "$HOME.png", "/h.png"},
                    ExpandCase{"at_end", "x/$HOME", "x//h"}, ExpandCase{"empty_value", "a$QB_EMPTY/b", "a/b"},
                    ExpandCase{"empty_name", "$/x", "$/x"},
                    ExpandCase{"braced_skips_any_closing_character", "${HOME/x", "/hx"},
                    ExpandCase{"braced_unterminated_at_end", "${HOME", "/h"},
                    ExpandCase{"braced_empty_name", "${}", "${}"}, ExpandCase{"open_brace_last", "a${", "a${}"}),
    CaseName());

}  // namespace
