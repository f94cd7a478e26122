// BufferOutputStream: the growing block. Thread-neutral.
#include "sys/streams/BufferOutputStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

BufferOutputStream::BufferOutputStream(const StreamProperties& properties)
    : InternalOutputStream(properties), m_data(nullptr), m_length(0), m_good(true)
{
    set_name("[output buffer]");
}

BufferOutputStream::~BufferOutputStream()
{
    std::free(m_data);
}

void BufferOutputStream::flush()
{
    std::free(m_data);
    m_data = nullptr;
    m_length = 0;
}

void BufferOutputStream::write(const void* buffer, int length)
{
    // realloc to the same size would be asked for nothing, and realloc to
    // size 0 may free the block.
    if (length <= 0)
        return;
    m_written = written_after(length);
    const long long size = static_cast<long long>(m_length) + length;
    char* grown = size > INT_MAX ? nullptr : static_cast<char*>(std::realloc(m_data, static_cast<std::size_t>(size)));
    m_good = grown != nullptr;
    if (!m_good)
        return;
    m_data = grown;
    std::memcpy(m_data + m_length, buffer, static_cast<std::size_t>(length));
    m_length = static_cast<int>(size);
}
