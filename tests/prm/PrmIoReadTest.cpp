// The typed reads: what each read accepts and returns, the undefined code,
// and every refusal with its message and position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <list>
#include <string>

#include "prm/PrmFixture.h"
#include "support/CaseName.h"
#include "sys/prm/PrmIo.h"

namespace {

// Runs the reader's typed reads over one small parameter file per row, comparing either the value
// as text or the raised message. The value table goes through PrmTypedRead, whose lambdas turn
// each result into a string with the shown overloads. The refusal table goes through
// PrmTypedReadRefusal, which repeats the same read on a scrambled copy. A last test looks at what
// a failed vector or list read leaves in the caller's storage. The environment variable for the
// expansion row is set by a global test environment before the tests start. Enum rows answer an
// index into this array, so HIGH gives 2.
const char* const LEVELS[] = {"low", "mid", "high"};

// Takes the undefined code out first, so that a row can expect the word instead of a number.
std::string shown(float value)
{
    // Nine significant digits are enough to tell neighbouring floats apart, so rounding shows:
    // 2E-2 is expected as 0.0199999996, not 0.02. The temporary MyString lives until the returned
    // std::string has been built from its characters.
    return is_undefined_real(value) ? "undefined" : MyString(value, 9).c_str();
}

// Compares with the integer undefined code before formatting, so a read that hands back
// PrmIo::UNDEFINED_INTEGER appears as a word and cannot be mistaken for a large number.
std::string shown(int value)
{
    return value == PrmIo::UNDEFINED_INTEGER ? "undefined" : MyString(value).c_str();
}

// Without this overload a bool would be promoted to int, and the boolean rows would show 1 and 0.
std::string shown(bool value)
{
    return value ? "true" : "false";
}

// Joins exactly count entries with bars. An entry that was not filled still gets its bar, which is
// how "a|b|" reveals an empty third place.
std::string shown(const MyString* entries, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "|" : "") + std::string(entries[i].c_str());
    return text;
}

// The brackets make an empty list visible as "[]", where a bare join would give an empty string.
std::string shown(const std::list<MyString>& items)
{
    std::string text = "[";
    // The opening bracket already counts as one character, so a size above 1 means that an item
    // has been written and a bar is due.
    for (const MyString& item : items)
        text += (text.size() > 1 ? "|" : "") + std::string(item.c_str());
    return text + "]";
}

// Reads into fresh entries and joins them. The 3 handed to the reader must match the array, and it
// is also the number of values the file has to hold: two or four are refused in the table below. A
// null name means that the caller has already consumed the block's name.
std::string vector_of_three(PrmIo& prm, const char* name, bool allow_undefined)
{
    MyString entries[3];
    prm.read_vector(name, entries, 3, allow_undefined);
    return shown(entries, 3);
}

// Expected is the number of items the list must have, or PrmIo::UNDEFINED_INTEGER to accept any
// length. A null name works as it does for vectors.
std::string list_of(PrmIo& prm, const char* name, int expected, bool allow_undefined)
{
    std::list<MyString> items;
    // Seeds the list with an item that is not in the file, so the expected texts hold only if the
    // read empties the list first. The row "( levels )" must give "[]", not "[left over]".
    items.push_back("left over");
    prm.read(name, items, expected, allow_undefined);
    return shown(items);
}

// --- Accepted values ---------------------------------------------------------------

struct ValueCase {
    std::string name;
    std::string text;
    // Makes the read and turns its result into text, so one row type can serve words, numbers,
    // vectors and lists.
    std::function<std::string(PrmIo&)> read;
    // Compared character by character, with no tolerance for reals.
    std::string expected;
};

using case_rows::operator<<;

// GoogleTest builds a new fixture object for each row, so each has its own TempDir and the fixed
// file name does not clash between rows.
class PrmTypedRead : public testing::TestWithParam<ValueCase> {
protected:
    TempDir m_temp;
};

// Only the read runs inside error_of; the reader is constructed before it. If the read raises,
// result stays empty and both expectations report, the first one showing the message.
TEST_P(PrmTypedRead, Returns)
{
    const ValueCase& c = GetParam();
    const std::string path = m_temp.write_file("run.prm", c.text);
    PrmIo prm(path.c_str());
    std::string result;
    EXPECT_EQ("(no error)", error_of([&] { result = c.read(prm); }));
    EXPECT_EQ(c.expected, result);
}

// Rows with "?" also fix how defaults meet the range checks: the undefined codes, and NAN for a
// strictly positive real, pass through as defaults although they are no ordinary value in range.
// Names match without regard to case, as "NAME" and "Levels" show, while a string value keeps its
// case. The largest integer row stops at 2147483646, one below the 32-bit maximum.
const ValueCase kValues[] = {
    {"scalar_word", "( name Alpha )\n",
     [](PrmIo& p) {
         // The word is stored in the caller's buffer, so the size comes from the reader's own
         // constant.
         char word[PrmIo::WORD_BUFFER_SIZE];
         p.read_scalar(word, "NAME", false);
         return std::string(word);
     },
     "Alpha"},
    {"string_undefined_without_default", "( name ? )\n",
     [](PrmIo& p) { return std::string(p.read_string("name", true, nullptr).c_str()); }, "?"},
    {"string_undefined_takes_the_default", "( name ? )\n",
     [](PrmIo& p) { return std::string(p.read_string("name", true, "none").c_str()); }, "none"},
    {"string_keeps_its_case", "( name MiXeD )\n",
     [](PrmIo& p) { return std::string(p.read_string("name", false, "none").c_str()); }, "MiXeD"},
    {"expanded_string", "( path $PRM_TEST_ROOT/run )\n",
     [](PrmIo& p) { return std::string(p.read_expanded_string("path", false, nullptr).c_str()); }, "/data/prm/run"},
    {"enum_without_regard_to_case", "( level HIGH )\n", [](PrmIo& p) { return shown(p.read_enum("level", LEVELS, 3)); },
     "2"},
    {"boolean_upper_case_yes", "( flag YES )\n", [](PrmIo& p) { return shown(p.read_boolean("flag")); }, "true"},
    {"boolean_mixed_case_no", "( flag No )\n", [](PrmIo& p) { return shown(p.read_boolean("flag")); }, "false"},
    {"real", "( gamma 1.5 )\n", [](PrmIo& p) { return shown(p.read_real("gamma", false, 0)); }, "1.5"},
    {"real_undefined_allowed", "( gamma ? )\n", [](PrmIo& p) { return shown(p.read_real("gamma", true, 7.25f)); },
     "7.25"},
    {"real_leading_point", "( r .5 )\n", [](PrmIo& p) { return shown(p.read_real("r", false, 0)); }, "0.5"},
    {"real_exponent", "( r 1e3 )\n", [](PrmIo& p) { return shown(p.read_real("r", false, 0)); }, "1000"},
    {"real_upper_case_negative_exponent", "( r 2E-2 )\n", [](PrmIo& p) { return shown(p.read_real("r", false, 0)); },
     "0.0199999996"},
    {"real_plus_sign", "( r +3 )\n", [](PrmIo& p) { return shown(p.read_real("r", false, 0)); }, "3"},
    {"real_minus_sign", "( r -2 )\n", [](PrmIo& p) { return shown(p.read_real("r", false, 0)); }, "-2"},
    {"positive_real_zero", "( r 0 )\n", [](PrmIo& p) { return shown(p.read_positive_real("r", false, 0)); }, "0"},
    {"strictly_positive_real_undefined", "( r ? )\n",
     [](PrmIo& p) { return shown(p.read_strictly_positive_real("r", true, PrmIo::UNDEFINED_REAL)); }, "undefined"},
    {"strictly_positive_real_not_a_number", "( r ? )\n",
     [](PrmIo& p) { return std::isnan(p.read_strictly_positive_real("r", true, NAN)) ? "nan" : "a number"; }, "nan"},
    {"positive_real_undefined", "( r ? )\n",
     [](PrmIo& p) { return shown(p.read_positive_real("r", true, PrmIo::UNDEFINED_REAL)); }, "undefined"},
    {"integer_minus_zero", "( n -0 )\n", [](PrmIo& p) { return shown(p.read_integer("n", false, 5)); }, "0"},
    {"integer_plus_sign", "( n +3 )\n", [](PrmIo& p) { return shown(p.read_integer("n", false, 5)); }, "3"},
    {"integer_largest", "( n 2147483646 )\n", [](PrmIo& p) { return shown(p.read_integer("n", false, 5)); },
     "2147483646"},
    {"integer_smallest", "( n -2147483648 )\n", [](PrmIo& p) { return shown(p.read_integer("n", false, 5)); },
     "-2147483648"},
    {"integer_undefined_allowed", "( n ? )\n", [](PrmIo& p) { return shown(p.read_integer("n", true, -1)); }, "-1"},
    {"positive_integer_undefined", "( n ? )\n",
     [](PrmIo& p) { return shown(p.read_positive_integer("n", true, PrmIo::UNDEFINED_INTEGER)); }, "undefined"},
    {"positive_integer_zero", "( n 0 )\n", [](PrmIo& p) { return shown(p.read_positive_integer("n", false, 0)); }, "0"},
    {"index_undefined", "( n ? )\n", [](PrmIo& p) { return shown(p.read_index("n", true, PrmIo::UNDEFINED_INTEGER)); },
     "undefined"},
    {"index_one", "( n 1 )\n", [](PrmIo& p) { return shown(p.read_index("n", false, 0)); }, "1"},
    {"vector_of_three", "( v a b c )\n", [](PrmIo& p) { return vector_of_three(p, "v", false); }, "a|b|c"},
    {"vector_keeps_the_undefined_code", "( v a ? c )\n", [](PrmIo& p) { return vector_of_three(p, "v", true); },
     "a|?|c"},
    {"vector_without_name", "( v a b c )\n",
     [](PrmIo& p) {
         // Consumes the opening parenthesis and the name, leaving the reader at "a". The null name
         // below then tells read_vector not to look for a name again.
         p.read_block_name();
         return vector_of_three(p, nullptr, false);
     },
     "a|b|c"},
    {"list_of_any_length", "( levels 1 2 3 )\n",
     [](PrmIo& p) { return list_of(p, "levels", PrmIo::UNDEFINED_INTEGER, false); }, "[1|2|3]"},
    {"list_of_the_expected_length", "( levels 1 2 3 )\n", [](PrmIo& p) { return list_of(p, "Levels", 3, false); },
     "[1|2|3]"},
    {"list_holding_only_its_name", "( levels )\n",
     [](PrmIo& p) { return list_of(p, "levels", PrmIo::UNDEFINED_INTEGER, false); }, "[]"},
    {"list_keeps_the_undefined_code", "( levels 1 ? 3 )\n", [](PrmIo& p) { return list_of(p, "levels", 3, true); },
     "[1|?|3]"},
    {"list_end_needs_no_separator", "( levels 1 2 )", [](PrmIo& p) { return list_of(p, "levels", 2, false); }, "[1|2]"},
    {"list_without_name", "( levels 1 2 )\n",
     [](PrmIo& p) {
         // The name has to be consumed first here too; otherwise the nameless read would not start
         // at the first item.
         p.read_block_name();
         return list_of(p, nullptr, 2, false);
     },
     "[1|2]"},
    {"bare_numbers", "1.5 -7\n",
     [](PrmIo& p) {
         float real = 0;
         int integer = 0;
         // The bare extraction takes words in file order, with no parentheses or name around them.
         p >> real >> integer;
         return shown(real) + " " + shown(integer);
     },
     "1.5 -7"},
    {"bare_words_that_are_not_numbers", "12abc 1.5 ?\n",
     [](PrmIo& p) {
         float real = 0;
         int integer = 0;
         int undefined = 0;
         // Unlike the named reads, which refuse such words, extraction raises nothing and stores
         // the undefined code: "12abc" is no real, "1.5" no integer, and "?" is undefined.
         // Starting from 0 proves that each variable was written.
         p >> real >> integer >> undefined;
         return shown(real) + " " + shown(integer) + " " + shown(undefined);
     },
     "undefined undefined undefined"},
};

// The last argument generates the test names. GoogleTest needs them unique within the suite and
// made of ASCII letters, digits and underscores, which limits what a new row may be called.
INSTANTIATE_TEST_SUITE_P(Reads, PrmTypedRead, testing::ValuesIn(kValues), CaseName());

class PrmTypedReadEnvironment : public testing::Environment {
public:
    // The last argument replaces a value inherited from the shell, so "$PRM_TEST_ROOT/run" expands
    // to "/data/prm/run" wherever the tests run.
    void SetUp() override { setenv("PRM_TEST_ROOT", "/data/prm", 1); }
};

// Registration must happen before RUN_ALL_TESTS, hence a namespace-scope initialiser. GoogleTest
// takes ownership of the object and deletes it, so nothing here may.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new PrmTypedReadEnvironment);

// --- Refusals ------------------------------------------------------------------------

struct RefusalCase {
    std::string name;
    std::string text;
    // Returns nothing, since a row here is judged by its message alone. It is called twice, on two
    // different readers, so it must not keep state between calls.
    std::function<void(PrmIo&)> read;
    std::string expected;  // "{file}" stands for the file's path
};

class PrmTypedReadRefusal : public testing::TestWithParam<RefusalCase> {
protected:
    TempDir m_temp;
};

// The plain file must give the exact message with its path filled in. The scrambled copy of the
// same text must fail too, but with one fixed message that names only the file: no position,
// scalar name or value.
TEST_P(PrmTypedReadRefusal, SaysWhatAndWhere)
{
    const RefusalCase& c = GetParam();
    const std::string path = m_temp.write_file("run.prm", c.text);
    PrmIo prm(path.c_str());
    EXPECT_EQ(with_file(c.expected, path), error_of([&] { c.read(prm); }));

    // A scrambled file shows none of them.
    const std::string secret = m_temp.write_file("secret.prm", scrambled(c.text));
    // A second reader on a second file, because the first one has already moved through its text.
    PrmIo scrambled_prm(secret.c_str());
    EXPECT_EQ("syntax error in file \"" + secret + "\"", error_of([&] { c.read(scrambled_prm); }));
}

const RefusalCase kRefusals[] = {
    {"scalar_without_opening_parenthesis", "(width 10 )\n", [](PrmIo& p) { p.read_integer("width", false, 0); },
     "initial block delimiter error in file \"{file}\", line 1, pos 2 (while reading scalar \"width\")"},
    {"scalar_of_another_name", "( heigth 1 )\n", [](PrmIo& p) { p.read_integer("height", false, 0); },
     "\"heigth\" read instead of \"height\" in file \"{file}\", line 1, pos 10"},
    {"scalar_with_two_values", "( a 1 2 )\n", [](PrmIo& p) { p.read_integer("a", false, 0); },
     "end block delimiter error in file \"{file}\", line 1, pos 7"},
    {"scalar_undefined", "( gamma ? )\n", [](PrmIo& p) { p.read_real("gamma", false, 0); },
     "undefined code read for scalar \"gamma\" in file \"{file}\", line 2, pos 12"},
    {"scalar_undefined_without_name", "( a ? )\n",
     [](PrmIo& p) {
         char word[PrmIo::WORD_BUFFER_SIZE];
         p.read_block_name();
         // With no name to quote, the undefined code gets a message of its own instead of the "for
         // scalar" one.
         p.read_scalar(word, nullptr, false);
     },
     "unvalid undefined code ? read in file \"{file}\", line 2, pos 8"},
    {"closing_parenthesis_checked_before_undefined", "( a ? 1 )\n", [](PrmIo& p) { p.read_integer("a", false, 0); },
     "end block delimiter error in file \"{file}\", line 1, pos 7"},
    {"enum_word_not_allowed", "( level max )\n", [](PrmIo& p) { p.read_enum("level", LEVELS, 3); },
     "Value \"max\" for scalar \"level\" in file \"{file}\", near line 2, pos 14 is not a possible value\n"
     "Allowed values are: \"low\"\n\"mid\"\n\"high\""},
    // The allowed words are the caller's: a '%' shows as it is, a control
    // character escaped, the lines between them as line feeds.
    {"enum_allowed_words_shown_as_they_are", "( level max )\n",
     [](PrmIo& p) {
         const char* const words[] = {"50%", "tab\there"};
         // The count must equal the number of words in the array, since the message lists that
         // many.
         p.read_enum("level", words, 2);
     },
     "Value \"max\" for scalar \"level\" in file \"{file}\", near line 2, pos 14 is not a possible value\n"
     "Allowed values are: \"50%\"\n\"tab\\there\""},
    {"enum_undefined", "( level ? )\n", [](PrmIo& p) { p.read_enum("level", LEVELS, 3); },
     "undefined code read for scalar \"level\" in file \"{file}\", line 2, pos 12"},
    {"boolean_one", "( flag 1 )\n", [](PrmIo& p) { p.read_boolean("flag"); },
     "boolean value must be yes/nowhen reading \"flag\", in file \"{file}\", line 2, pos 11 (read 1)"},
    {"real_with_two_points", "( gamma 1.5.2 )\n", [](PrmIo& p) { p.read_real("gamma", false, 0); },
     "incorrect float value found when reading \"gamma\" in file \"{file}\", line 2, pos 16"},
    {"real_with_comma", "( gamma 1,5 )\n", [](PrmIo& p) { p.read_real("gamma", false, 0); },
     "incorrect float value found when reading \"gamma\" in file \"{file}\", line 2, pos 14"},
    {"real_hexadecimal", "( gamma 0x10 )\n", [](PrmIo& p) { p.read_real("gamma", false, 0); },
     "incorrect float value found when reading \"gamma\" in file \"{file}\", line 2, pos 15"},
    {"real_out_of_range", "( gamma 1e40 )\n", [](PrmIo& p) { p.read_real("gamma", false, 0); },
     "incorrect float value found when reading \"gamma\" in file \"{file}\", line 2, pos 15"},
    {"strictly_positive_real_zero", "( gain 0 )\n", [](PrmIo& p) { p.read_strictly_positive_real("gain", false, 0); },
     "value of \"gain\" must be > 0, found 0, in file \"{file}\", line 2, pos 11"},
    {"strictly_positive_real_own_undefined", "( gain ? )\n",
     [](PrmIo& p) { p.read_strictly_positive_real("gain", true, -1); },
     "value of \"gain\" must be > 0, found -1, in file \"{file}\", line 2, pos 11"},
    {"positive_real_negative", "( gain -0.5 )\n", [](PrmIo& p) { p.read_positive_real("gain", false, 0); },
     "value of \"gain\" cannot be < 0, found -0.5, in file \"{file}\", line 2, pos 14"},
    {"integer_with_letters", "( count 12abc )\n", [](PrmIo& p) { p.read_integer("count", false, 0); },
     "Unexpected data type when reading \"count\" in file \"{file}\", line 2, pos 16"},
    {"integer_with_point", "( count 1.0 )\n", [](PrmIo& p) { p.read_integer("count", false, 0); },
     "Unexpected data type when reading \"count\" in file \"{file}\", line 2, pos 14"},
    {"integer_beyond_32_bits", "( count 2147483648 )\n", [](PrmIo& p) { p.read_integer("count", false, 0); },
     "Unexpected data type when reading \"count\" in file \"{file}\", line 2, pos 21"},
    {"positive_integer_negative", "( count -3 )\n", [](PrmIo& p) { p.read_positive_integer("count", false, 0); },
     "Value must be >= 0 (found -3) when reading \"count\" in file \"{file}\", line 2, pos 13"},
    {"index_zero", "( index 0 )\n", [](PrmIo& p) { p.read_index("index", false, 0); },
     "Value must be > 0 (found 0) when reading \"index\" in file \"{file}\", line 2, pos 12"},
    {"vector_undefined", "( v a ? c )\n", [](PrmIo& p) { vector_of_three(p, "v", false); },
     "undefined code not valid for vector \"v\" in file \"{file}\", near line 1, pos 9"},
    {"vector_undefined_without_name", "( v a ? c )\n",
     [](PrmIo& p) {
         p.read_block_name();
         // The nameless form drops the "for vector" part of the message; the position stays the
         // same as in the named row.
         vector_of_three(p, nullptr, false);
     },
     "undefined code not valid in file \"{file}\", near line 1, pos 9"},
    {"vector_of_four", "( v a b c d )\n", [](PrmIo& p) { vector_of_three(p, "v", false); },
     "missing ')' or newline in file \"{file}\", line 1, pos 11"},
    {"vector_of_two", "( v a b )\n", [](PrmIo& p) { vector_of_three(p, "v", false); },
     "two block delimiters in a row while reading v, in file \"{file}\", line 1, pos 9"},
    {"list_without_opening_parenthesis", "levels 1 2 )\n",
     [](PrmIo& p) { list_of(p, "levels", PrmIo::UNDEFINED_INTEGER, false); },
     "initial block delimiter error in file \"{file}\", line 1, pos 1 (while reading list \"levels\")"},
    {"list_of_another_name", "( level 1 )\n", [](PrmIo& p) { list_of(p, "levels", PrmIo::UNDEFINED_INTEGER, false); },
     "\"level\" read instead of \"levels\" in file \"{file}\", line 1, pos 9"},
    {"list_item_undefined", "( levels 1 ? 3 )\n", [](PrmIo& p) { list_of(p, "levels", 3, false); },
     "Item #2 should not be undefined in file \"{file}\", line 1, pos 14"},
    {"list_longer_than_expected", "( levels 1 2 3 )\n", [](PrmIo& p) { list_of(p, "levels", 2, false); },
     "found 3 items in list \"levels\", 2 items expected in file \"{file}\", line 1, pos 16"},
    {"list_without_name_shorter_than_expected", "( levels 1 )\n",
     [](PrmIo& p) {
         p.read_block_name();
         // With a null name the message uses "a string list" in the name's place.
         list_of(p, nullptr, 2, false);
     },
     "found 1 items in list \"a string list\", 2 items expected in file \"{file}\", line 1, pos 12"},
    {"nameless_real", "( gamma x )\n",
     [](PrmIo& p) {
         p.read_block_name();
         // The value is refused as in a named read, with "an unnamed scalar" standing where the
         // name would be.
         p.read_real(nullptr, false, 0);
     },
     "incorrect float value found when reading \"an unnamed scalar\" in file \"{file}\", line 2, pos 12"},
    {"nameless_value_glued_to_parenthesis", "( gamma x)\n",
     [](PrmIo& p) {
         p.read_block_name();
         // The parenthesis touches the value, so the reader meets it while still collecting the
         // word and refuses before it judges whether "x" is a real.
         p.read_real(nullptr, false, 0);
     },
     "end block delimiter found while reading value for \"an unnamed scalar\", in file \"{file}\", line 1, pos 10"},
};

INSTANTIATE_TEST_SUITE_P(Reads, PrmTypedReadRefusal, testing::ValuesIn(kRefusals), CaseName());

// Values go into the caller's storage as they are read and are not rolled back on an error, so a
// caller that catches one must not take the contents for a complete result.
TEST(PrmTypedReadPartial, EntriesReadBeforeAnErrorStay)
{
    // Declared first, so it is destroyed after both readers.
    TempDir temp;
    PrmIo vector_prm(temp.write_file("vector.prm", "( v a b )\n").c_str());
    MyString entries[3];
    // The closing parenthesis comes where the third entry is due. The first two are already stored
    // and the third keeps its empty initial value, hence "a|b|". The message is dropped here; the
    // vector_of_two row checks it.
    error_of([&] { vector_prm.read_vector("v", entries, 3, false); });
    EXPECT_EQ("a|b|", shown(entries, 3));

    PrmIo list_prm(temp.write_file("list.prm", "( levels 1 2 ? )\n").c_str());
    std::list<MyString> items;
    // Any length is accepted, so the undefined third item is the only reason to fail. It is not
    // appended, and the two items before it remain.
    error_of([&] { list_prm.read("levels", items, PrmIo::UNDEFINED_INTEGER, false); });
    EXPECT_EQ("[1|2]", shown(items));
}

}  // namespace
