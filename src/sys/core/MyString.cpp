// MyString core: representation, construction, comparison, copies and the
// message formatter. The searches, paths and parsing live in MyStringUtil.cpp.
#include "sys/core/MyString.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "sys/core/Assertion.h"
#include "sys/core/Undefined.h"

namespace {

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

bool is_undefined_integer(long long value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)) == UNDEFINED_INTEGER;
}

// What a moved-from string holds: read only (no operation writes into the
// buffer of an empty string without allocating a new one first).
char moved_from_text[1] = "";

}  // namespace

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

MyString::MyString(MyString&& other) noexcept : m_contents(other.m_contents), m_size(other.m_size)
{
    other.m_contents = moved_from_text;
    other.m_size = 0;
}

MyString::MyString(int value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(unsigned int value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(long value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(unsigned long value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(long long value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(unsigned long long value, bool hexadecimal) : MyString(number_text(value, hexadecimal)) {}
MyString::MyString(double value, int precision) : MyString(real_text(value, precision)) {}
MyString::MyString(float value, int precision) : MyString(real_text(value, precision)) {}

MyString::~MyString()
{
    release();
}

void MyString::allocate(int size)
{
    QB_ASSERT(m_contents == 0);
    m_contents = new char[size + 1];
    m_size = size;
}

void MyString::free_buffer(char* buffer)
{
    if (buffer != moved_from_text)
        delete[] buffer;
}

void MyString::release()
{
    free_buffer(m_contents);
    m_contents = nullptr;
    m_size = 0;
}

void MyString::assign(const char* text, int length)
{
    char* old = m_contents;  // text may point into the old buffer
    m_contents = nullptr;
    allocate(length);
    std::memcpy(m_contents, text, length);
    m_contents[length] = '\0';
    free_buffer(old);
}

MyString& MyString::operator=(const MyString& other)
{
    if (this != &other)
        assign(other.m_contents, other.m_size);
    return *this;
}

MyString& MyString::operator=(MyString&& other) noexcept
{
    if (this != &other) {
        release();
        m_contents = other.m_contents;
        m_size = other.m_size;
        other.m_contents = moved_from_text;
        other.m_size = 0;
    }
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
    // The failure message shows the condition as written here.
    // clang-format off
    QB_ASSERT((pos >= 0) && (pos<m_size));
    // clang-format on
    return m_contents[pos];
}

char& MyString::operator[](int pos)
{
    // The failure message shows the condition as written here.
    // clang-format off
    QB_ASSERT((pos >= 0) && (pos<m_size));
    // clang-format on
    return m_contents[pos];
}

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
    const int new_size = m_size + other.m_size;
    char* old = m_contents;
    const int old_length = static_cast<int>(std::strlen(old));
    m_contents = nullptr;
    allocate(new_size);
    std::memset(m_contents, 0, new_size + 1);
    std::memcpy(m_contents, old, old_length);
    std::memcpy(m_contents + old_length, other_text, other_length);
    free_buffer(old);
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
    if (size - count < index)
        count = size - index;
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

namespace {

// The arguments of one message, taken in order by the directives that use one.
class MessageArguments {
public:
    explicit MessageArguments(const MyString* const* items) : m_items(items), m_used(0) {}
    bool left() const { return m_used < 10; }
    const char* current() const { return m_items[m_used]->c_str(); }
    void take() { ++m_used; }

private:
    const MyString* const* m_items;
    int m_used;
};

// Appends text, leaving out NUL bytes: a message is a C text.
void append_text(std::string& out, const char* text, std::size_t length)
{
    const char* end = text + length;
    while (text < end) {
        const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(end - text));
        const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
        out.append(text, stop);
        text = stop == end ? end : stop + 1;
    }
}

// %[-]N...s: the argument padded with blanks to N characters (after it, or
// before it with '-'); the directive runs to the next 's' of the format.
// Returns where the scan goes on, or -1 when it is not expanded (no 's'
// follows or no argument is left).
int expand_width(const char* text, int width_at, MessageArguments& arguments, std::string& out)
{
    const char* closing = std::strchr(text + width_at, 's');
    if (closing == nullptr || !arguments.left())
        return -1;
    const bool pad_before = text[width_at - 1] == '-';
    const long long width = text_to_integer(text + width_at);
    const char* argument = arguments.current();
    arguments.take();
    const int argument_length = static_cast<int>(std::strlen(argument));
    // The fill is counted in an int, as every length of the framework is.
    const int fill = width > argument_length ? static_cast<int>(width - argument_length) : 0;
    const std::size_t blanks = fill > 0 ? static_cast<std::size_t>(fill) : 0;
    if (pad_before)
        out.append(blanks, ' ');
    out.append(argument, static_cast<std::size_t>(argument_length));
    if (!pad_before)
        out.append(blanks, ' ');
    return static_cast<int>(closing - text) + 1;
}

// One conversion letter (already lower-cased) applied to one argument.
// Returns false for a letter that is no directive.
bool expand_conversion(char letter, const char* argument, std::string& out)
{
    switch (letter) {
    case 's':
    case 'c':
    case 'f':
    case 'g':
    case 'l': out += argument; return true;
    case 'q':
        out += '"';
        out += argument;
        out += '"';
        return true;
    case 'b': out += text_to_integer(argument) != 0 ? "true" : "false"; return true;
    case 'd': out += is_undefined_integer(text_to_integer(argument)) ? "?" : argument; return true;
    case 'x': {
        const long long value = text_to_integer(argument);
        if (is_undefined_integer(value))
            out += '?';
        else
            out += MyString(static_cast<int>(static_cast<std::uint32_t>(value)), true).c_str();
        return true;
    }
    default: return false;
    }
}

// One directive whose letter stands at directive_at. Appends its expansion
// and returns where the scan goes on; a directive that is not expanded
// appends nothing, and the scan goes on at its letter (at the digits, after a
// '-'), so that only the '%' is dropped.
int expand_directive(const char* text, int directive_at, MessageArguments& arguments, std::string& out)
{
    char letter = text[directive_at];
    if (letter == '%') {
        out += '%';
        return directive_at + 1;
    }
    if (letter == '-' || std::isdigit(static_cast<unsigned char>(letter))) {
        const int width_at = letter == '-' ? directive_at + 1 : directive_at;
        const int next = expand_width(text, width_at, arguments, out);
        return next >= 0 ? next : width_at;
    }
    if (!arguments.left())
        return directive_at;
    const bool upper = std::isupper(static_cast<unsigned char>(letter)) != 0;
    if (upper)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const std::size_t piece_at = out.size();
    if (!expand_conversion(letter, arguments.current(), out))
        return directive_at;
    arguments.take();
    if (upper) {
        for (std::size_t k = piece_at; k < out.size(); ++k)
            out[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[k])));
    }
    return directive_at + 1;
}

}  // namespace

// The literal text between directives is copied in one piece; each directive
// is expanded straight into the result, which becomes a MyString once.
MyString format_message(const MyString& format, const MyString& a0, const MyString& a1, const MyString& a2,
                        const MyString& a3, const MyString& a4, const MyString& a5, const MyString& a6,
                        const MyString& a7, const MyString& a8, const MyString& a9)
{
    const MyString* const items[10] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    MessageArguments arguments(items);
    const char* text = format.c_str();
    const int length = format.size();
    std::string out;
    out.reserve(static_cast<std::size_t>(length) + 64);

    int i = 0;
    while (i < length) {
        const void* found = std::memchr(text + i, '%', static_cast<std::size_t>(length - i));
        // A '%' as the last character is literal text.
        const int percent = found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : length;
        const int run_end = percent + 1 == length ? length : percent;
        append_text(out, text + i, static_cast<std::size_t>(run_end - i));
        if (run_end == length)
            break;
        i = expand_directive(text, percent + 1, arguments, out);
    }
    return MyString(out.data(), static_cast<int>(out.size()));
}
