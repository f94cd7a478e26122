// StreamProperties: checks, the text form and byte-order conversion.
#include "sys/streams/StreamProperties.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sys/core/Assertion.h"
#include "sys/core/TracedCall.h"

const char* const StreamProperties::DATA_FORMAT_NAMES[] = {"I1", "U1", "I2", "U2", "I4", "U4", "R4", nullptr};
const char* const StreamProperties::BYTE_ORDER_NAMES[] = {"", "BE", "LE", nullptr};

namespace {

MyVector<int> make_element_sizes()
{
    MyVector<int> sizes(256, 0);
    sizes[StreamProperties::I1] = 1;
    sizes[StreamProperties::U1] = 1;
    sizes[StreamProperties::I2] = 2;
    sizes[StreamProperties::U2] = 2;
    sizes[StreamProperties::I4] = 4;
    sizes[StreamProperties::U4] = 4;
    sizes[StreamProperties::R4] = 4;
    return sizes;
}

bool detect_big_endian_host()
{
    const char bytes[4] = {'A', 'B', 'C', 'D'};
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    if (word == 0x41424344u)
        return true;
    if (word == 0x44434241u)
        return false;
    assertion_failed("false", __FILE__, __LINE__);
}

// A count of the text form: a decimal integer, optionally ended by K or M
// (times 1024 or 1048576). The whole piece must be the number: "4x8" or
// "4_skip_8" is no number. Zero and negative values are counts as they are,
// so that the block-size and byte-skip checks report them; a value beyond the
// 32-bit range, before or after the multiplication, is a number but no count.
enum CountReading { NOT_A_NUMBER, COUNT, OUT_OF_RANGE };

CountReading read_count(const MyString& piece, int& count)
{
    int end = piece.size();
    long long multiplier = 1;
    if (end > 0) {
        const char last = piece[end - 1];
        if (last == 'K' || last == 'k')
            multiplier = 1024;
        else if (last == 'M' || last == 'm')
            multiplier = 1048576;
        if (multiplier != 1)
            --end;
    }
    // The number as the string-stream read of to_number takes it: blanks,
    // an optional sign, digits; nothing may follow.
    int i = 0;
    while (i < end && std::isspace(static_cast<unsigned char>(piece[i])))
        ++i;
    if (i < end && (piece[i] == '+' || piece[i] == '-'))
        ++i;
    const int first_digit = i;
    while (i < end && std::isdigit(static_cast<unsigned char>(piece[i])))
        ++i;
    if (i == first_digit || i != end)
        return NOT_A_NUMBER;
    int value = 0;
    if (!piece.substring(0, static_cast<unsigned int>(end)).to_number(value))
        return OUT_OF_RANGE;
    if (value <= 0) {
        count = value;
        return COUNT;
    }
    const long long scaled = value * multiplier;
    if (scaled > INT_MAX)
        return OUT_OF_RANGE;
    count = static_cast<int>(scaled);
    return COUNT;
}

// Piece i opens a skip part: "skip" with a count after it.
bool opens_skip_part(const std::vector<MyString>& pieces, std::size_t i)
{
    return i + 1 < pieces.size() && pieces[i] == "skip";
}

}  // namespace

const MyVector<int> ELEMENT_SIZES = make_element_sizes();
const bool host_is_big_endian = detect_big_endian_host();

StreamProperties::StreamProperties()
    : Abortable(MyString()), m_data_format(I1), m_byte_order(ORDER_UNSPECIFIED), m_block_size(1), m_element_size(1),
      m_byte_skip(0), m_format_mask(-1)
{
    set_properties(I1, ORDER_UNSPECIFIED, 1, 0);
}

const MyString& StreamProperties::class_name() const
{
    static const MyString name("StreamProperties");
    return name;
}

void StreamProperties::set_properties(int data_format, int byte_order, int block_size, int byte_skip)
{
    m_byte_order = byte_order;
    m_block_size = block_size;
    m_byte_skip = byte_skip;
    set_data_format(data_format);
    if (block_size < 1)
        raise_error("Blocksize cannot be < 1, %d passed", MyString(block_size));
    if (byte_skip < 0)
        raise_error("Byteskip cannot be < 0, %d passed", MyString(byte_skip));
}

void StreamProperties::set_data_format(int data_format)
{
    m_data_format = data_format;
    m_element_size = ELEMENT_SIZES[data_format];
    // A value with no element size is none of the seven types; its message
    // is the one of format_text ("Value out %d of range").
    if (m_element_size == 0 || (data_format & m_format_mask) == 0)
        raise_error("Format %q is unsupported by this stream (mask 0x%x, dataformat 0x%x)", format_text(),
                    MyString(m_format_mask), MyString(data_format));
}

void StreamProperties::set_default_properties()
{
    set_properties(R4, ORDER_UNSPECIFIED, 1, 0);
    set_native_byte_order();
}

void StreamProperties::set_native_byte_order()
{
    m_byte_order = host_is_big_endian ? ORDER_BIG_ENDIAN : ORDER_LITTLE_ENDIAN;
}

bool StreamProperties::needs_swap() const
{
    const int host_order = host_is_big_endian ? ORDER_BIG_ENDIAN : ORDER_LITTLE_ENDIAN;
    return m_byte_order != ORDER_UNSPECIFIED && m_byte_order != host_order;
}

void StreamProperties::swap_bytes(void* buffer, int length) const
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    switch (m_element_size) {
    case 1: break;
    case 2:
        for (int i = 0; i + 2 <= length; i += 2) {
            const unsigned char first = bytes[i];
            bytes[i] = bytes[i + 1];
            bytes[i + 1] = first;
        }
        break;
    case 4:
        for (int i = 0; i + 4 <= length; i += 4) {
            unsigned char first = bytes[i];
            bytes[i] = bytes[i + 3];
            bytes[i + 3] = first;
            first = bytes[i + 1];
            bytes[i + 1] = bytes[i + 2];
            bytes[i + 2] = first;
        }
        break;
    default: QB_ASSERT(false);
    }
}

char* StreamProperties::swapped_copy(const void* buffer, int length) const
{
    QB_ASSERT(length >= 0);
    trace_allocation(__FILE__, __LINE__);
    char* copy = new char[static_cast<std::size_t>(length)];
    if (length > 0)
        std::memcpy(copy, buffer, static_cast<std::size_t>(length));
    swap_bytes(copy, length);
    return copy;
}

bool StreamProperties::is_signed_format() const
{
    return m_data_format == I1 || m_data_format == I2 || m_data_format == I4;
}

bool StreamProperties::is_unsigned_format() const
{
    return m_data_format == U1 || m_data_format == U2 || m_data_format == U4;
}

unsigned int StreamProperties::to_big_endian(unsigned int value)
{
    if (host_is_big_endian)
        return value;
    return ((value & 0xffu) << 24) | ((value & 0xff00u) << 8) | ((value >> 8) & 0xff00u) | (value >> 24);
}

MyString StreamProperties::enum_to_string(const char* const* names, int value, bool bit_values)
{
    const TracedCall traced(*this, "enum_to_string", __FILE__, __LINE__);
    for (int i = 0; names[i] != nullptr; ++i) {
        if ((bit_values ? 1 << i : i + 1) == value)
            return MyString(names[i]);
    }
    raise_error("Value out %d of range", MyString(value));
}

int StreamProperties::string_to_enum(const char* const* names, const MyString& text, bool bit_values)
{
    const TracedCall traced(*this, "string_to_enum", __FILE__, __LINE__);
    for (int i = 0; names[i] != nullptr; ++i) {
        if (text == names[i])
            return bit_values ? 1 << i : i + 1;
    }
    raise_error("Enumerate value %s not found", text);
}

MyString StreamProperties::format_text()
{
    MyString text = enum_to_string(DATA_FORMAT_NAMES, m_data_format, true);
    if (m_byte_order != ORDER_UNSPECIFIED)
        text += "_" + enum_to_string(BYTE_ORDER_NAMES, m_byte_order, false);
    if (m_block_size != 1)
        text += "_" + MyString(m_block_size);
    if (m_byte_skip != 0)
        text += "_skip_" + MyString(m_byte_skip);
    return text;
}

// The pieces between "_" are: the type; an optional byte order (a piece that
// is neither a number nor the start of a skip part; the empty piece of "I2_"
// is the unspecified order); an optional block-size count; an optional skip
// part "skip_" count; nothing after it. Structure is checked first, then the
// byte-order name, then the type name, so that each text gets one message.
void StreamProperties::set_format_text(const MyString& text)
{
    const std::vector<MyString> pieces = text.split('_');
    MyString type_name = text;
    MyString order_name;
    bool has_order = false;
    int block_size = 1;
    int byte_skip = 0;
    if (pieces.size() > 1) {
        type_name = pieces[0];
        std::size_t next = 1;
        int count = 0;
        if (read_count(pieces[next], count) == NOT_A_NUMBER && !opens_skip_part(pieces, next)) {
            order_name = pieces[next];
            has_order = true;
            ++next;
        }
        if (next < pieces.size() && !opens_skip_part(pieces, next)) {
            if (read_count(pieces[next], block_size) != COUNT)
                raise_error("Illegal blocksize for format %s", text);
            ++next;
        }
        if (next < pieces.size()) {
            if (!opens_skip_part(pieces, next))
                raise_error("Illegal blocksize for format %s", text);
            MyString skip_part = pieces[next];
            for (std::size_t i = next + 1; i < pieces.size(); ++i)
                skip_part += "_" + pieces[i];
            if (pieces.size() != next + 2 || read_count(pieces[next + 1], byte_skip) != COUNT)
                raise_error("Illegal byteskip information for format %s", skip_part);
        }
    }
    const int byte_order = has_order ? string_to_enum(BYTE_ORDER_NAMES, order_name, false) : ORDER_UNSPECIFIED;
    const int data_format = string_to_enum(DATA_FORMAT_NAMES, type_name, true);
    set_properties(data_format, byte_order, block_size, byte_skip);
}
