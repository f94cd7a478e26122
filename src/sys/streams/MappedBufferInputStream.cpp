// MappedBufferInputStream: reading a block the caller maps and keeps.
// Thread-neutral.
#include "sys/streams/MappedBufferInputStream.h"

MappedBufferInputStream::MappedBufferInputStream(const StreamProperties& properties) : MemoryInputStream(properties)
{
    check_no_byte_skip();
}

void MappedBufferInputStream::map(const void* data, int length, int position)
{
    m_data = static_cast<const char*>(data);
    m_length = length;
    m_position = position;
}
