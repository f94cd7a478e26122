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

// Code points that a terminal does not show as themselves, escaped wherever
// they sit in a valid sequence: the C1 controls; the format characters
// (Unicode's general category Cf: the soft hyphen, the zero-width spaces and
// joiners, the bidirectional marks, embeddings, overrides and isolates, the
// byte-order mark and their kin); the line and paragraph separators.
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// clang-format off
constexpr CodeRange HIDDEN_CODE_POINTS[] = {
    {0x80, 0x9F},       {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
    {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};
// clang-format on

bool hidden_code_point(std::uint32_t code_point)
{
    for (const CodeRange& range : HIDDEN_CODE_POINTS) {
        if (code_point < range.first)
            return false;
        if (code_point <= range.last)
            return true;
    }
    return false;
}

// The length of the well-formed UTF-8 sequence of two to four bytes at text
// (of which left bytes are there), and its code point; 0 when none starts
// there: a stray continuation byte, a lead byte without all its continuation
// bytes, an overlong form, a surrogate or a value beyond U+10FFFF.
int utf8_sequence(const unsigned char* text, std::size_t left, std::uint32_t& code_point)
{
    const unsigned char lead = text[0];
    int length = 0;
    std::uint32_t value = 0;
    // The range of the second byte; the later ones are any continuation byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (left < static_cast<std::size_t>(length))
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = text[k];
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
        value = value << 6 | (next & 0x3Fu);
    }
    code_point = value;
    return length;
}

const char HEX_DIGITS[] = "0123456789abcdef";

void append_byte_escape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

void append_code_point_escape(std::string& out, std::uint32_t code_point)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = HEX_DIGITS[code_point & 0x0F];
        code_point >>= 4;
    } while (code_point != 0);
    out += "\\u{";
    while (count > 0)
        out += digits[--count];
    out += '}';
}

bool kept_byte(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

// Appends length bytes of text as MyString::escaped shows them; with upper,
// the ASCII letters among them are upper-cased first.
void append_escaped(std::string& out, const char* text, std::size_t length, bool upper)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        std::size_t end = i;
        while (end < length && kept_byte(bytes[end]))
            ++end;
        if (upper) {
            for (std::size_t k = i; k < end; ++k)
                out += static_cast<char>(std::toupper(bytes[k]));
        } else {
            out.append(text + i, end - i);
        }
        i = end;
        if (i == length)
            break;
        const unsigned char c = bytes[i];
        std::uint32_t code_point = 0;
        const int sequence = c < 0x80 ? 1 : utf8_sequence(bytes + i, length - i, code_point);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (sequence <= 1) {
            // A control byte, DEL, or a byte of no valid sequence.
            append_byte_escape(out, c);
        } else if (hidden_code_point(code_point)) {
            append_code_point_escape(out, code_point);
        } else {
            out.append(text + i, static_cast<std::size_t>(sequence));
        }
        i += sequence > 1 ? static_cast<std::size_t>(sequence) : 1;
    }
}

// Appends a text up to its NUL, upper-cased for an upper-case directive: an
// argument as it is, or a piece the directive makes itself (true, false,
// hexadecimal digits).
void append_made(std::string& out, const char* piece, bool upper)
{
    for (; *piece != '\0'; ++piece)
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*piece))) : *piece;
}

// The arguments of one message, taken in order by the directives that use
// one. A shown message puts each argument in escaped (whole, an embedded NUL
// included); any other puts its text in as it is, up to its first NUL.
class MessageArguments {
public:
    MessageArguments(const MyString* const* items, bool shown) : m_items(items), m_used(0), m_shown(shown) {}
    bool left() const { return m_used < 10; }
    const char* current() const { return m_items[m_used]->c_str(); }
    // Appends the current argument's text, upper-cased for an upper-case
    // directive.
    void put(std::string& out, bool upper) const
    {
        const MyString& argument = *m_items[m_used];
        if (m_shown) {
            append_escaped(out, argument.c_str(), static_cast<std::size_t>(argument.size()), upper);
            return;
        }
        if (upper)
            append_made(out, argument.c_str(), true);
        else
            out += argument.c_str();
    }
    void take() { ++m_used; }

private:
    const MyString* const* m_items;
    int m_used;
    bool m_shown;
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
    std::string piece;
    arguments.put(piece, false);
    arguments.take();
    const int piece_length = static_cast<int>(piece.size());
    // The fill is counted in an int, as every length of the framework is.
    const int fill = width > piece_length ? static_cast<int>(width - piece_length) : 0;
    const std::size_t blanks = fill > 0 ? static_cast<std::size_t>(fill) : 0;
    if (pad_before)
        out.append(blanks, ' ');
    out += piece;
    if (!pad_before)
        out.append(blanks, ' ');
    return static_cast<int>(closing - text) + 1;
}

// One conversion letter (already lower-cased) applied to the current
// argument. Returns false for a letter that is no directive.
bool expand_conversion(char letter, bool upper, const MessageArguments& arguments, std::string& out)
{
    switch (letter) {
    case 's':
    case 'c':
    case 'f':
    case 'g':
    case 'l': arguments.put(out, upper); return true;
    case 'q':
        out += '"';
        arguments.put(out, upper);
        out += '"';
        return true;
    case 'b': append_made(out, text_to_integer(arguments.current()) != 0 ? "true" : "false", upper); return true;
    case 'd':
        if (is_undefined_integer(text_to_integer(arguments.current())))
            out += '?';
        else
            arguments.put(out, upper);
        return true;
    case 'x': {
        const long long value = text_to_integer(arguments.current());
        if (is_undefined_integer(value))
            out += '?';
        else
            append_made(out, MyString(static_cast<int>(static_cast<std::uint32_t>(value)), true).c_str(), upper);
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
    if (!expand_conversion(letter, upper, arguments, out))
        return directive_at;
    arguments.take();
    return directive_at + 1;
}

// The literal text between directives is copied in one piece; each directive
// is expanded straight into the result, which becomes a MyString once.
MyString format_arguments(const MyString& format, const MyString* const* items, bool shown)
{
    MessageArguments arguments(items, shown);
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

}  // namespace

MyString MyString::escaped() const
{
    std::string out;
    out.reserve(static_cast<std::size_t>(m_size));
    append_escaped(out, m_contents, static_cast<std::size_t>(m_size), false);
    return MyString(out.data(), static_cast<int>(out.size()));
}

MyString format_message(const MyString& format, const MyString& a0, const MyString& a1, const MyString& a2,
                        const MyString& a3, const MyString& a4, const MyString& a5, const MyString& a6,
                        const MyString& a7, const MyString& a8, const MyString& a9)
{
    const MyString* const items[10] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    return format_arguments(format, items, false);
}

MyString format_diagnostic(const MyString& format, const MyString& a0, const MyString& a1, const MyString& a2,
                           const MyString& a3, const MyString& a4, const MyString& a5, const MyString& a6,
                           const MyString& a7, const MyString& a8, const MyString& a9)
{
    const MyString* const items[10] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    return format_arguments(format, items, true);
}
