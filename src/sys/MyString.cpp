// MyString core: representation, construction, comparison, copies and the
// message formatter. The searches, paths and parsing live in MyStringUtil.cpp.
#include "sys/MyString.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

#include "sys/Assertion.h"
#include "sys/Undefined.h"

namespace {

// Shared by the four integer constructors. The text goes back through the const char* constructor,
// so delegating to it from them does not recurse. The negative branch is never taken for unsigned
// types; an int of -1 gives "ffffffff" in hexadecimal.
template <typename T>
MyString number_text(T value, bool hexadecimal)
{
    std::ostringstream out;
    if (hexadecimal) {
        out << std::hex;
        // Negative values show their 32-bit two's complement, whatever the width of T.
        if (value < 0) {
            out << static_cast<std::uint32_t>(value);
            return MyString(out.str().c_str());
        }
    }
    out << value;
    return MyString(out.str().c_str());
}

// The precision counts significant digits, not decimals: 3.14159 with precision 3 gives "3.14".
// With -1 the stream keeps its default of six, so 1234567.0 gives "1.23457e+06".
template <typename T>
MyString real_text(T value, int precision)
{
    std::ostringstream out;
    if (precision != -1)
        out.precision(precision);
    out << value;
    return MyString(out.str().c_str());
}

// The standard library's text-to-integer rules: leading blanks, an optional
// sign, digits; no digits give 0. Saturates instead of overflowing.
long long text_to_integer(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

// Compares the low 32 bits only, so the undefined value is recognised whether it was written as a
// signed or an unsigned number: 4294967295 is compared as -1.
bool is_undefined_integer(long long value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)) == UNDEFINED_INTEGER;
}

}  // namespace

// Even an empty string gets a buffer of one byte for its terminator, so the other members can pass
// m_contents to the C string functions without a null test.
MyString::MyString() : m_contents(nullptr), m_size(0)
{
    assign("", 0);
}

MyString::MyString(const char* text) : m_contents(nullptr), m_size(0)
{
    // A null text is a broken invariant of the caller (a getenv result used
    // unchecked, say): reported as such instead of crashing in strlen.
    QB_ASSERT(text != 0);
    assign(text, static_cast<int>(std::strlen(text)));
}

// Unlike the constructor from a plain text, this one accepts null and turns it, or a negative
// length, into the empty string. The text needs no terminator, since exactly length bytes are
// read.
MyString::MyString(const char* text, int length) : m_contents(nullptr), m_size(0)
{
    if (text == nullptr || length < 0)
        assign("", 0);
    else
        assign(text, length);
}

MyString::MyString(char c) : m_contents(nullptr), m_size(0)
{
    assign(&c, 1);
}

MyString::MyString(const MyString& other) : m_contents(nullptr), m_size(0)
{
    assign(other.m_contents, other.m_size);
}

MyString::MyString(int value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(unsigned int value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(long value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(unsigned long value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(double value, int precision) : MyString(real_text(value, precision)) {}
MyString::MyString(float value, int precision) : MyString(real_text(value, precision)) {}

MyString::~MyString()
{
    release();
}

// The size excludes the terminator, for which one more byte is reserved. The caller must have
// cleared m_contents first, keeping the old pointer if it still has to be freed, and must fill the
// new bytes itself.
void MyString::allocate(int size)
{
    QB_ASSERT(m_contents == 0);
    m_contents = new char[size + 1];
    m_size = size;
}

void MyString::release()
{
    delete[] m_contents;
    m_contents = nullptr;
    m_size = 0;
}

// Copies by length, so NUL bytes inside the text survive here, and adds the terminator.
// Constructors call it with m_contents still null, which the final delete[] accepts.
void MyString::assign(const char* text, int length)
{
    char* old = m_contents;  // text may point into the old buffer
    m_contents = nullptr;
    allocate(length);
    std::memcpy(m_contents, text, length);
    m_contents[length] = '\0';
    delete[] old;
}

// The self test only saves a copy: assign reads the source before it frees the old buffer.
MyString& MyString::operator=(const MyString& other)
{
    if (this != &other)
        assign(other.m_contents, other.m_size);
    return *this;
}

MyString& MyString::operator=(const char* text)
{
    QB_ASSERT(text != 0);
    assign(text, static_cast<int>(std::strlen(text)));
    return *this;
}

char MyString::operator[](int pos) const
{
    QB_ASSERT((pos >= 0) && (pos<m_size));
    return m_contents[pos];
}

// Writing a NUL through the reference leaves m_size as it was, though strcmp and the appending
// operators then stop at that byte.
char& MyString::operator[](int pos)
{
    QB_ASSERT((pos >= 0) && (pos<m_size));
    return m_contents[pos];
}

// The caller owns the copy and must free it with delete[]; the terminator is included.
char* MyString::c_copy() const
{
    char* copy = new char[m_size + 1];
    std::memcpy(copy, m_contents, m_size + 1);
    return copy;
}

MyString& MyString::operator+=(const MyString& other)
{
    // Appending copies each part up to its NUL: embedded NUL bytes are not kept.
    // Read the other side first: it may be this very string.
    const char* other_text = other.m_contents;
    const int other_length = static_cast<int>(std::strlen(other_text));
    // Taken before allocate changes m_size, which on self-append is also other.m_size. The sum
    // counts embedded NULs too, and the zero fill covers what the copies leave: a three-byte "a",
    // NUL, "b" plus "c" reads "ac" with size 4.
    const int new_size = m_size + other.m_size;
    char* old = m_contents;
    const int old_length = static_cast<int>(std::strlen(old));
    m_contents = nullptr;
    allocate(new_size);
    std::memset(m_contents, 0, new_size + 1);
    std::memcpy(m_contents, old, old_length);
    std::memcpy(m_contents + old_length, other_text, other_length);
    // Freed last, because on self-append other_text points into this buffer and the second copy
    // still reads it.
    delete[] old;
    return *this;
}

MyString& MyString::operator+=(char c)
{
    return *this += MyString(c);
}

MyString operator+(const MyString& left, const MyString& right)
{
    MyString result(left);
    result += right;
    return result;
}

MyString operator+(char left, const MyString& right)
{
    MyString result(left);
    result += right;
    return result;
}

MyString operator+(const char* left, const MyString& right)
{
    MyString result(left);
    result += right;
    return result;
}

std::ostream& operator<<(std::ostream& out, const MyString& text)
{
    return out << text.c_str();
}

bool MyString::operator==(const MyString& other) const
{
    return m_size == other.m_size && std::strcmp(m_contents, other.m_contents) == 0;
}

// Orders by byte value, not by alphabet: "Z" comes before "a", and a prefix before the longer
// text.
bool MyString::operator<(const MyString& other) const
{
    return std::strcmp(m_contents, other.m_contents) < 0;
}

bool MyString::equals(const MyString& other, bool case_sensitive) const
{
    if (m_size != other.m_size)
        return false;
    if (case_sensitive)
        return *this == other;
    // The casts to unsigned char are needed because toupper is undefined for negative char values.
    // Bytes are folded one at a time, so multi-byte characters are not treated as units.
    for (int i = 0; i < m_size; ++i) {
        if (std::toupper(static_cast<unsigned char>(m_contents[i]))
            != std::toupper(static_cast<unsigned char>(other.m_contents[i])))
            return false;
    }
    return true;
}

bool MyString::starts_with(const MyString& other) const
{
    if (other.m_size > m_size)
        return false;
    return std::strncmp(m_contents, other.m_contents, other.m_size) == 0;
}

bool MyString::ends_with(const MyString& other) const
{
    if (other.m_size > m_size)
        return false;
    // Compares the tail, terminator included: for "title.png" and ".png" it starts at 9 - 4 = 5.
    // An empty suffix matches.
    return std::strcmp(m_contents + (m_size - other.m_size), other.m_contents) == 0;
}

bool MyString::contains(const MyString& other) const
{
    return std::strstr(m_contents, other.m_contents) != nullptr;
}

MyString MyString::substring(unsigned int index, unsigned int count) const
{
    const unsigned int size = static_cast<unsigned int>(m_size);
    if (index >= size)
        return MyString();
    // Clips a count that runs past the end without forming index + count, which could wrap. Size
    // 5, index 3, count 4: 5 - 4 = 1 is below 3, so count becomes 2.
    if (size - count < index)
        count = size - index;
    // Catches counts above the size, for which the unsigned subtraction above wraps: size 5, index
    // 3, count 10 gives 4294967291, not below 3, so the clipping to 2 happens here.
    if (count > size)
        count = size - index;
    return MyString(m_contents + index, static_cast<int>(count));
}

MyString MyString::to_upper() const
{
    MyString result(*this);
    for (int i = 0; i < m_size; ++i)
        result.m_contents[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_contents[i])));
    return result;
}

MyString MyString::to_lower() const
{
    MyString result(*this);
    for (int i = 0; i < m_size; ++i)
        result.m_contents[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_contents[i])));
    return result;
}

// Scans the format once, left to right, and takes arguments in order through used; there are no
// numbered directives. Each directive either expands into piece and the scan continues at next, or
// is given up and the scan goes on at resume. Expanded text is not scanned again, so a percent
// sign inside an argument stays as it is.
MyString format_message(const MyString& format, const MyString& a0, const MyString& a1,
                        const MyString& a2, const MyString& a3, const MyString& a4,
                        const MyString& a5, const MyString& a6, const MyString& a7,
                        const MyString& a8, const MyString& a9)
{
    const MyString* const arguments[10] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    int used = 0;
    const char* text = format.c_str();
    const int length = format.size();
    MyString result;

    int i = 0;
    while (i < length) {
        // A percent sign that ends the format has no directive letter and is copied as ordinary
        // text.
        if (text[i] != '%' || i + 1 == length) {
            result += text[i];
            ++i;
            continue;
        }
        const int directive_at = i + 1;
        char letter = text[directive_at];
        const bool upper = std::isupper(static_cast<unsigned char>(letter)) != 0;
        if (upper)
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        const bool arguments_left = used < 10;
        const char* argument = arguments_left ? arguments[used]->c_str() : "";

        MyString piece;
        int resume = directive_at;  // where the scan goes on when the directive is not expanded
        bool expanded = true;
        int next = directive_at + 1;

        if (letter == '%') {
            piece = "%";
        } else if (letter == '-' || std::isdigit(static_cast<unsigned char>(letter))) {
            // The dash puts the blanks in front, the opposite of printf: with "cap", "%-6s" gives
            // three blanks and then "cap", while "%6s" gives "cap" and then three blanks.
            const bool pad_before = letter == '-';
            const int width_at = pad_before ? directive_at + 1 : directive_at;
            const char* closing = std::strchr(text + width_at, 's');
            if (closing == nullptr || !arguments_left) {
                expanded = false;
                resume = width_at;
            } else {
                const long long width = text_to_integer(text + width_at);
                const int argument_length = static_cast<int>(std::strlen(argument));
                piece = argument;
                ++used;
                // The width is a minimum; a longer argument is kept whole.
                if (width > argument_length) {
                    MyString blanks;
                    blanks.pad(' ', static_cast<int>(width - argument_length), false);
                    piece = pad_before ? blanks + piece : piece + blanks;
                }
                next = static_cast<int>(closing - text) + 1;
            }
        } else if (!arguments_left) {
            expanded = false;
        } else {
            switch (letter) {
            case 's':
            case 'c':
            case 'f':
            case 'g':
            case 'l':
                piece = argument;
                break;
            case 'q':
                piece = MyString("\"") + argument + MyString("\"");
                break;
            case 'b':
                // The argument is read as a number, so pass "1" or "0"; a text without leading
                // digits counts as 0 and gives "false".
                piece = text_to_integer(argument) != 0 ? "true" : "false";
                break;
            case 'd':
                // Shows the argument's own text rather than the parsed number, so leading zeros
                // remain.
                piece = is_undefined_integer(text_to_integer(argument)) ? "?" : argument;
                break;
            case 'x': {
                const long long value = text_to_integer(argument);
                // Only the low 32 bits are shown: unless they are the undefined value, "255" and
                // "4294967551" both give "ff".
                piece = is_undefined_integer(value)
                            ? MyString("?")
                            : MyString(static_cast<int>(static_cast<std::uint32_t>(value)), true);
                break;
            }
            default:
                expanded = false;
                break;
            }
            // An unknown letter uses up no argument, which stays available to the next directive.
            if (expanded)
                ++used;
        }

        if (!expanded) {
            // The percent sign, and a dash after it, are dropped and the rest is read as ordinary
            // text: "%z%s" with "cap" gives "zcap".
            i = resume;
            continue;
        }
        // An upper-case letter raises the whole expansion, so "%B" gives "TRUE" or "FALSE".
        result += upper ? piece.to_upper() : piece;
        i = next;
    }
    return result;
}
