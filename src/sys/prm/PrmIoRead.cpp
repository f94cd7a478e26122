// PrmIo's typed reads: scalars, strings, enumerations, truth values, reals and
// integers with their range checks, vectors and lists of words, and the bare
// number extractions. All are built on the word and block level of PrmIo.cpp.
#include "sys/prm/PrmIo.h"

#include <cstring>
#include <locale>
#include <sstream>
#include <strings.h>

#include "sys/core/TracedCall.h"

namespace {

// The whole word must be "?", so "?x" is ordinary text. read_word drops quotes before this test,
// so a quoted "?" counts as undefined too.
bool is_undefined_code(const char* word)
{
    return std::strcmp(word, "?") == 0;
}

// The standard extraction in the classic locale, which must take the whole
// word: 12abc, 1.5.2, 0x10 and 1,5 fail, and so does 3.0 as an integer. The
// value is the undefined value unless the word is a number.
template <typename T>
bool convert_number(const char* word, bool allow_undefined, T undefined_value, T& value)
{
    // Set before any test so that every failing path leaves the undefined value behind. operator>>
    // ignores the returned flag and relies on this.
    value = undefined_value;
    if (is_undefined_code(word))
        return allow_undefined;
    // One stream per thread, reused: making a string stream for every number
    // would cost more than reading the rest of the file.
    thread_local std::istringstream in = [] {
        std::istringstream made;
        made.imbue(std::locale::classic());
        return made;
    }();
    // Replacing the text with str() does not reset the stream's state. Reading "704" to its end
    // sets the end-of-file flag, and without clear() the next word would fail to convert.
    in.clear();
    in.str(word);
    // A separate variable takes the extraction, because a failed one stores zero, or the type's
    // limit on overflow, in its target. The caller's value must keep the undefined value in that
    // case.
    T converted = undefined_value;
    if (!(in >> converted))
        return false;
    // Something left over means the word was not entirely a number: for "12abc" the extraction
    // takes 12 and get() returns 'a'. Leading blanks, possible in a quoted word, are skipped by
    // the extraction, but a trailing blank fails here.
    if (in.get() != std::istringstream::traits_type::eof())
        return false;
    value = converted;
    return true;
}

}  // namespace

const char* PrmIo::shown_name(const char* name, const char* nameless)
{
    return name == 0 ? nameless : name;
}

// Reads one block such as "( width 704 )": delimiter, name compared without regard to case, value,
// closing delimiter. With a null name it starts at the value, yet still consumes the ")". The
// value arrives as text without its quotes, and the typed reads convert it. An empty quoted value
// is refused, since read_word then meets a blank before any character.
void PrmIo::read_scalar(char* buffer, const char* name, bool allow_undefined)
{
    const TracedCall traced(*this, "read_scalar", __FILE__, __LINE__);
    if (name != 0) {
        // position_text is evaluated before raise_error is entered, so for a scrambled file its
        // own shorter error leaves from here and this message is not built.
        if (!expect_delimiter('('))
            raise_error("initial block delimiter error%s (while reading scalar %q)", position_text(false), name);
        char word[WORD_BUFFER_SIZE];
        read_word(word, name, false, false);
        if (strcasecmp(word, name) != 0)
            raise_error("%q read instead of %q%s", word, name, position_text(false));
    }
    read_word(buffer, shown_name(name, "an unnamed scalar"), true, false);
    // The closing parenthesis is checked before the undefined code.
    if (!expect_delimiter(')'))
        raise_error("end block delimiter error%s", position_text(false));
    if (is_undefined_code(buffer) && !allow_undefined) {
        if (name != 0)
            raise_error("undefined code read for scalar %q%s", name, position_text(false));
        raise_error("unvalid undefined code %s read%s", buffer, position_text(false));
    }
}

// The default replaces a "?" that was read; a missing block is still an error. It takes effect
// only with allow_undefined, because read_scalar otherwise raises on "?" first. With a null
// default, an allowed "?" comes back as the text "?".
MyString PrmIo::read_string(const char* name, bool allow_undefined, const char* default_value)
{
    char word[WORD_BUFFER_SIZE];
    read_scalar(word, name, allow_undefined);
    if (default_value != 0 && is_undefined_code(word))
        return MyString(default_value);
    return MyString(word);
}

// Expansion comes after the default has been chosen, so variables in the default value are
// expanded as well.
MyString PrmIo::read_expanded_string(const char* name, bool allow_undefined, const char* default_value)
{
    return MyString::expand_environment(read_string(name, allow_undefined, default_value));
}

int PrmIo::read_enum(const char* name, const char* const* words, int count)
{
    const TracedCall traced(*this, "read_enum", __FILE__, __LINE__);
    char word[WORD_BUFFER_SIZE];
    read_scalar(word, name, false);
    for (int i = 0; i < count; ++i) {
        // The list of allowed words may end early with a null entry.
        if (words[i] == 0)
            break;
        if (strcasecmp(word, words[i]) == 0)
            return i;
    }
    // The allowed words go into the format itself, one a line in double
    // quotes (an argument would show the line feeds between them escaped);
    // each word escaped as an argument is, its '%' doubled to show as it is.
    MyString allowed;
    for (int i = 0; i < count && words[i] != 0; ++i)
        allowed += MyString(i > 0 ? "\n\"" : "\"") + MyString(words[i]).escaped() + "\"";
    allowed.replace_all("%", "%%");
    raise_error("Value %q for scalar %q%s is not a possible value\nAllowed values are: " + allowed, word,
                shown_name(name, "an unnamed scalar"), position_text(true));
}

bool PrmIo::read_boolean(const char* name)
{
    const TracedCall traced(*this, "read_boolean", __FILE__, __LINE__);
    char word[WORD_BUFFER_SIZE];
    read_scalar(word, name, false);
    bool value = false;
    if (strcasecmp(word, "yes") == 0)
        value = true;
    else if (strcasecmp(word, "no") != 0)
        raise_error("boolean value must be yes/nowhen reading %q,%s (read %s)", shown_name(name, "an unnamed scalar"),
                    position_text(false), word);
    return value;
}

// The flag goes to both steps: read_scalar refuses a "?" that is not allowed, and convert_number
// turns an allowed one into undefined_value.
float PrmIo::read_real(const char* name, bool allow_undefined, float undefined_value)
{
    const TracedCall traced(*this, "read_real", __FILE__, __LINE__);
    char word[WORD_BUFFER_SIZE];
    read_scalar(word, name, allow_undefined);
    float value;
    if (!convert_number(word, allow_undefined, undefined_value, value))
        raise_error("incorrect float value found when reading %q%s", shown_name(name, "an unnamed scalar"),
                    position_text(false));
    return value;
}

// The library's undefined real passes the range tests, and so does a value
// that is not a number (only a caller's undefined value can be one).
float PrmIo::read_strictly_positive_real(const char* name, bool allow_undefined, float undefined_value)
{
    const TracedCall traced(*this, "read_strictly_positive_real", __FILE__, __LINE__);
    const float value = read_real(name, allow_undefined, undefined_value);
    // Any other undefined value is tested like a number from the file: with undefined_value -1, an
    // allowed "?" ends in this error.
    if (!is_undefined_real(value) && value <= 0)
        raise_error("value of %q must be > 0, found %f,%s", shown_name(name, "an unnamed scalar"), MyString(value),
                    position_text(false));
    return value;
}

float PrmIo::read_positive_real(const char* name, bool allow_undefined, float undefined_value)
{
    const TracedCall traced(*this, "read_positive_real", __FILE__, __LINE__);
    const float value = read_real(name, allow_undefined, undefined_value);
    // Zero passes here, unlike in read_strictly_positive_real.
    if (!is_undefined_real(value) && value < 0)
        raise_error("value of %q cannot be < 0, found %f,%s", shown_name(name, "an unnamed scalar"), MyString(value),
                    position_text(false));
    return value;
}

int PrmIo::read_integer(const char* name, bool allow_undefined, int undefined_value)
{
    const TracedCall traced(*this, "read_integer", __FILE__, __LINE__);
    char word[WORD_BUFFER_SIZE];
    read_scalar(word, name, allow_undefined);
    int value;
    // A number outside the range of int fails the extraction and is reported here too, rather than
    // being cut to the limit.
    if (!convert_number(word, allow_undefined, undefined_value, value))
        raise_error("Unexpected data type when reading %q%s", shown_name(name, "an unnamed scalar"),
                    position_text(false));
    return value;
}

int PrmIo::read_positive_integer(const char* name, bool allow_undefined, int undefined_value)
{
    const TracedCall traced(*this, "read_positive_integer", __FILE__, __LINE__);
    const int value = read_integer(name, allow_undefined, undefined_value);
    // The undefined value gets no exemption, unlike in the real reads: a caller that allows "?"
    // must pass an undefined_value of zero or more.
    if (value < 0)
        raise_error("Value must be >= 0 (found %d) when reading %q%s", MyString(value),
                    shown_name(name, "an unnamed scalar"), position_text(false));
    return value;
}

int PrmIo::read_index(const char* name, bool allow_undefined, int undefined_value)
{
    const TracedCall traced(*this, "read_index", __FILE__, __LINE__);
    const int value = read_integer(name, allow_undefined, undefined_value);
    // Zero is refused as well, so an undefined_value of 0 makes an allowed "?" an error.
    if (value <= 0)
        raise_error("Value must be > 0 (found %d) when reading %q%s", MyString(value),
                    shown_name(name, "an unnamed scalar"), position_text(false));
    return value;
}

// Reads exactly count words between the name and ")". With too few, read_word meets the ")" and
// raises; with too many, end_block_verify finds a word where the ")" should be. Entries read
// before an error have already been overwritten.
template <>
void PrmIo::read_vector<MyString>(const char* name, MyString* entries, int count, bool allow_undefined)
{
    const TracedCall traced(*this, "read_vector<string>", __FILE__, __LINE__);
    start_block_verify(name);
    char word[WORD_BUFFER_SIZE];
    for (int i = 0; i < count; ++i) {
        read_word(word, shown_name(name, "an unnamed vector"), false, false);
        if (is_undefined_code(word) && !allow_undefined) {
            if (name != 0)
                raise_error("undefined code not valid for vector %q%s", name, position_text(true));
            raise_error("undefined code not valid%s", position_text(true));
        }
        // An allowed "?" is stored as the text "?"; the caller has to recognise it.
        entries[i] = word;
    }
    end_block_verify();
}

// Without a name the caller has read "(" and the name, as for the other reads.
template <>
void PrmIo::read<std::list<MyString> >(const char* name, std::list<MyString>& items, int expected_count,
                                       bool allow_undefined)
{
    const TracedCall traced(*this, "read<list<MyString> >", __FILE__, __LINE__);
    // Cleared before anything is read, so after an error the list holds just the items read up to
    // that point.
    items.clear();
    char word[WORD_BUFFER_SIZE];
    if (name != 0) {
        if (!expect_delimiter('('))
            raise_error("initial block delimiter error%s (while reading list %q)", position_text(false), name);
        read_word(word, name, false, false);
        if (strcasecmp(word, name) != 0)
            raise_error("%q read instead of %q%s", word, name, position_text(false));
    }
    const char* what = shown_name(name, "a string list");
    int read_count = 0;
    for (;;) {
        const bool end = read_word(word, what, false, true);
        // At the end of the list read_word has emptied the buffer, so this test cannot mistake the
        // ")" for an undefined item.
        if (is_undefined_code(word) && !allow_undefined)
            raise_error("Item #%d should not be undefined%s", MyString(read_count + 1), position_text(false));
        // read_word has consumed the ")" itself. Calling end_block_verify as read_vector does
        // would demand a second one.
        if (end)
            break;
        items.push_back(MyString(word));
        ++read_count;
    }
    // Checked once the whole list is read, so the message gives the full count. An expected count
    // of 0 accepts only an empty list.
    if (expected_count != UNDEFINED_INTEGER && expected_count != read_count)
        raise_error("found %d items in list %q, %d items expected%s", MyString(read_count), what,
                    MyString(expected_count), position_text(false));
}

// Consumes the word and the separator after it but no parenthesis, so the caller handles the
// delimiters around it. A word that is not a number raises no error; the caller must compare the
// result with the undefined value.
PrmIo& PrmIo::operator>>(float& value)
{
    char word[WORD_BUFFER_SIZE];
    read_word(word, "float", false, false);
    convert_number(word, false, UNDEFINED_REAL, value);
    return *this;
}

PrmIo& PrmIo::operator>>(int& value)
{
    char word[WORD_BUFFER_SIZE];
    read_word(word, "int", false, false);
    convert_number(word, false, static_cast<int>(UNDEFINED_INTEGER), value);
    return *this;
}
