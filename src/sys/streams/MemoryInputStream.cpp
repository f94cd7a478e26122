// MemoryInputStream: reading and positioning in a block in memory.
// Thread-neutral.
#include "sys/streams/MemoryInputStream.h"

#include <climits>
#include <cstring>

#include "sys/core/Assertion.h"

// Copies bytes out of a block that derived classes supply through m_data and m_length. Until they
// do, the length is 0 and good() is false. Only read sets m_eof; seek moves m_position alone.
MemoryInputStream::MemoryInputStream(const StreamProperties& properties)
    : InternalInputStream(properties), m_data(nullptr), m_position(0), m_length(0), m_eof(false)
{
}

void MemoryInputStream::check_no_byte_skip()
{
    if (m_byte_skip != 0)
        raise_error("Byteskip not supported");
}

bool MemoryInputStream::seek(int offset, int origin)
{
    long long position = 0;
    switch (origin) {
    case 0: position = offset; break;
    case 1: position = static_cast<long long>(m_position) + offset; break;
    case 2: position = static_cast<long long>(m_length) + offset; break;
    default: QB_ASSERT(false);
    }
    if (position > INT_MAX) {
        m_position = INT_MAX;
        return false;
    }
    if (position < INT_MIN) {
        m_position = INT_MIN;
        return false;
    }
    // Positions below 0 or past the block are also accepted with true; the next read then finds
    // good() false and sets m_eof.
    m_position = static_cast<int>(position);
    return true;
}

void MemoryInputStream::ascii_read_float(float*)
{
    QB_ASSERT(false);
}

void MemoryInputStream::ascii_read_int(int*)
{
    QB_ASSERT(false);
}

void MemoryInputStream::read(void* buffer, int length)
{
    if (m_eof)
        return;
    m_eof = !good();
    if (m_eof)
        return;
    const int remaining = m_length - m_position;
    // With 10 bytes, position 8 and length 4, two bytes are copied and the flag is set. Asking for
    // exactly 2 leaves it clear until the next read.
    m_eof = remaining < length;
    if (m_eof)
        length = remaining;
    // A negative length must not reach memcpy, where it would become a huge size.
    if (length > 0) {
        std::memcpy(buffer, m_data + m_position, static_cast<std::size_t>(length));
        m_position += length;
    }
}
