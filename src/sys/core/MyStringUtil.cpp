// MyString utilities: character-set and text searches, replacement, splitting,
// joining, padding, number parsing, regular expressions and path operations.
// None of them raises: failures come back as -1, false or empty strings.
#include "sys/core/MyString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "sys/core/SystemCalls.h"

// Cuts, searches and rewrites text by position. The character-set searches share in_set and
// clipped_start, and after, before, directory_part and file_part use their result as the cutting
// point, each choosing its own answer for -1. replace_all steps along the text with find in the
// same way, while expand_environment walks a path once with its own index. Only replace_all, pad
// and prefix_directory change the string they are given; the others leave it as it was and hand
// back a result.
const char* const IDENTIFIER_CHARACTERS = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

namespace {

const char* const PATH_SEPARATORS = "/\\";

bool in_set(const char* set, char c)
{
    // strchr also finds a set's own terminator, so without the first test a NUL would count as a
    // member of every set.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// For a text of size 5, -1 converts to the largest unsigned value and is clipped to 5, while 3
// stays 3. Forward searches begin at the result itself, backward ones just below it.
int clipped_start(int start, int size)
{
    const unsigned int unsigned_start = static_cast<unsigned int>(start);
    return unsigned_start > static_cast<unsigned int>(size) ? size : static_cast<int>(unsigned_start);
}

}  // namespace

// The forward searches also look at position size(), the NUL, which is in no
// set: find_first_not_of therefore answers size() when everything matched.
int MyString::find_first_of(const char* set, int start) const
{
    if (m_size == 0)
        return -1;
    for (int i = clipped_start(start, m_size); i <= m_size; ++i) {
        if (in_set(set, m_contents[i]))
            return i;
    }
    return -1;
}

int MyString::find_first_not_of(const char* set, int start) const
{
    if (m_size == 0)
        return -1;
    // The scan ends at the terminator at the latest: "aa" searched with the set "a" gives 2, not
    // -1. Callers have to compare with size() to learn that everything matched.
    for (int i = clipped_start(start, m_size); i <= m_size; ++i) {
        if (!in_set(set, m_contents[i]))
            return i;
    }
    return -1;
}

int MyString::find_last_of(const char* set, int start) const
{
    // The start is exclusive here: a start of 3 looks at position 2 first. An empty text makes i
    // begin at -1, so it needs no check of its own.
    for (int i = clipped_start(start, m_size) - 1; i >= 0; --i) {
        if (in_set(set, m_contents[i]))
            return i;
    }
    return -1;
}

int MyString::find_last_not_of(const char* set, int start) const
{
    for (int i = clipped_start(start, m_size) - 1; i >= 0; --i) {
        if (!in_set(set, m_contents[i]))
            return i;
    }
    return -1;
}

int MyString::find(const MyString& text, int start) const
{
    // The unsigned comparison turns away negative starts as well as those at or past the end, and
    // with them every search in an empty text.
    if (static_cast<unsigned int>(start) >= static_cast<unsigned int>(m_size))
        return -1;
    // strstr stops at the first NUL, so text behind an embedded one is not found.
    const char* found = std::strstr(m_contents + start, text.c_str());
    return found == nullptr ? -1 : static_cast<int>(found - m_contents);
}

bool MyString::replace_all(const MyString& old_text, const MyString& new_text)
{
    // An empty old text would be found again at each new position while the string kept growing,
    // so the loop would not end.
    if (old_text.size() == 0 || old_text == new_text)
        return false;
    bool replaced = false;
    int p = find(old_text, 0);
    while (p >= 0 && p < m_size) {
        *this = substring(0, p) + new_text + substring(p + old_text.size(), -1);
        replaced = true;
        // Resumes behind the inserted text, so a replacement that contains the old text is not
        // replaced again: "a" to "aa" turns "ba" into "baa" and stops.
        p = find(old_text, p + new_text.size());
    }
    return replaced;
}

// Without a match the result is empty, whereas before returns the whole text. For "a.b.c" and ".",
// the last match gives "c" here and "a.b" there.
MyString MyString::after(const char* set, bool last) const
{
    const int p = last ? find_last_of(set) : find_first_of(set);
    return p < 0 ? MyString() : substring(p + 1, -1);
}

MyString MyString::after(char c, bool last) const
{
    const char set[2] = {c, '\0'};
    return after(set, last);
}

MyString MyString::before(const char* set, bool last) const
{
    const int p = last ? find_last_of(set) : find_first_of(set);
    return p < 0 ? *this : substring(0, p);
}

MyString MyString::before(char c, bool last) const
{
    const char set[2] = {c, '\0'};
    return before(set, last);
}

// An empty text gives no pieces; otherwise there is one piece more than there are separators,
// empty ones included: "a,,b," yields "a", "", "b" and "".
std::vector<MyString> MyString::split(char separator) const
{
    std::vector<MyString> pieces;
    if (m_size == 0)
        return pieces;
    int piece_start = 0;
    for (int i = 0; i < m_size; ++i) {
        if (m_contents[i] == separator) {
            pieces.push_back(substring(piece_start, i - piece_start));
            piece_start = i + 1;
        }
    }
    pieces.push_back(substring(piece_start, m_size - piece_start));
    return pieces;
}

MyString MyString::join_list(const char* const* items, char opening, char closing, char separator, int count)
{
    MyString result;
    // A null item ends the list even within count. The count is tested first, so an array with
    // exactly count items needs no null at its end.
    for (int i = 0; (count < 0 || i < count) && items[i] != nullptr; ++i) {
        if (i > 0)
            result += separator;
        if (opening != '\0')
            result += opening;
        result += MyString(items[i]);
        // A NUL closing character stands for "none"; appending it would leave
        // a string whose size counts a byte that its text does not have.
        if (closing != '\0')
            result += closing;
    }
    return result;
}

// One new buffer for all the fill characters: adding them one at a time would
// copy the text once per character, which a large width (a width directive in
// a message) turns into a hang.
MyString& MyString::pad(char fill, int width, bool at_front)
{
    if (m_size >= width)
        return *this;
    const int added = width - m_size;
    char* old = m_contents;
    const int old_size = m_size;
    // The old buffer is only detached here, since the copy below still reads from it. Padding "7"
    // with '0' to width 3 at the front adds 2, puts the text at offset 2 and gives "007".
    m_contents = nullptr;
    allocate(width);
    char* text_at = at_front ? m_contents + added : m_contents;
    char* fill_at = at_front ? m_contents : m_contents + old_size;
    std::memcpy(text_at, old, static_cast<size_t>(old_size));
    std::memset(fill_at, fill, static_cast<size_t>(added));
    m_contents[width] = '\0';
    free_buffer(old);
    return *this;
}

// Leading white space is skipped and whatever follows the number is ignored, so "12abc" gives 12
// and true. A failed call may still have changed target: a number too large for int stores the
// largest int and returns false.
bool MyString::to_number(int& target, bool hexadecimal) const
{
    std::istringstream in(m_contents);
    if (hexadecimal)
        in >> std::hex;
    in >> target;
    return !in.fail();
}

bool MyString::matches(const MyString& pattern) const
{
    // The search is unanchored, so a pattern has to carry ^ and $ to cover the whole text. A
    // pattern that does not compile gives -1 and therefore counts as no match.
    return search_extended_regex(pattern.c_str(), m_contents) == 1;
}

MyString MyString::join_path(const MyString& directory, const MyString& name)
{
    if (directory.size() == 0 || directory == ".")
        return name;
    return directory + "/" + name;
}

void MyString::prefix_directory(MyString& path, const MyString& directory)
{
    if (path.size() == 0 || !in_set(PATH_SEPARATORS, path.c_str()[0]))
        path = join_path(directory, path);
}

MyString MyString::directory_part(const MyString& path)
{
    // Either separator counts, whichever comes last, and it belongs to neither part: "a/b\c"
    // splits into "a/b" and "c".
    const int p = path.find_last_of(PATH_SEPARATORS);
    return p < 0 ? MyString(".") : path.substring(0, p);
}

MyString MyString::file_part(const MyString& path)
{
    const int p = path.find_last_of(PATH_SEPARATORS);
    return p < 0 ? path : path.substring(p + 1, -1);
}

// Judges the characters alone, the same on each platform, whereas absolute_path leaves the
// decision to is_rooted_path.
bool MyString::is_absolute_path(const MyString& path, bool expand)
{
    const MyString checked = expand ? expand_environment(path) : path;
    const char* text = checked.c_str();  // NUL-terminated: short paths simply fail to match
    if (text[0] == '/')
        return true;
    const bool drive_letter = (text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z');
    // The order of the tests keeps the reads inside the buffer: text[2] is looked at only once
    // text[1] is known to be ':'. For "C:" it is the terminator, which in_set rejects.
    return drive_letter && text[1] == ':' && in_set(PATH_SEPARATORS, text[2]);
}

MyString MyString::absolute_path(const MyString& path)
{
    if (is_rooted_path(path.c_str()))
        return path;
    // A working directory that would not fit the 999 characters of the
    // library's buffer counts as unreadable.
    MyString directory;
    // With an empty directory join_path returns the path unchanged, so the caller gets the
    // relative path back rather than an error.
    if (!current_directory(directory) || directory.size() >= 999)
        directory = MyString();
    return join_path(directory, path);
}

MyString MyString::expand_environment(const MyString& path)
{
    const char* text = path.c_str();
    const int length = path.size();
    MyString result;
    int i = 0;
    for (;;) {
        const char* dollar = std::strchr(text + i, '$');
        const int at = dollar == nullptr ? -1 : static_cast<int>(dollar - text);
        // A '$' as the last character has no name after it and is copied as it stands. Past this
        // check text[at + 1] lies within the path.
        if (at < 0 || at == length - 1) {
            result += path.substring(i, -1);
            return result;
        }
        result += path.substring(i, at - i);
        const bool braced = text[at + 1] == '{' || text[at + 1] == '(';
        const int name_start = braced ? at + 2 : at + 1;
        int name_end = name_start;
        while (name_end < length && in_set(IDENTIFIER_CHARACTERS, text[name_end]))
            ++name_end;
        const MyString name = path.substring(name_start, name_end - name_start);
        // Scanning goes on in the original path, not in the result, so a '$' inside a variable's
        // value is not expanded in turn.
        i = name_end;
        MyString value;
        if (environment_variable(name.c_str(), value))
            result += value;
        else if (braced)
            result += MyString("${") + name + "}";
        else
            result += MyString("$") + name;
        if (braced && i < length)
            ++i;
        if (i >= length)
            return result;
    }
}
