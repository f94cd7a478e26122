// BufferInputStream: taking a private copy or borrowing the caller's block.
// Thread-neutral.
#include "sys/streams/BufferInputStream.h"

#include <cstring>

#include "sys/core/Assertion.h"

// Serves a memory block as an input stream. m_owns_data decides both whether set_block copies the
// block or only points at it, and whether release_block deletes it, so the flag and the pointer
// must always change together.
BufferInputStream::BufferInputStream(const void* data, int length, bool copy, const StreamProperties& properties)
    : MemoryInputStream(properties), m_owns_data(false)
{
    set_name("[input buffer, size " + MyString(length) + "]");
    m_owns_data = copy;
    set_block(data, length);
    if (m_byte_skip != 0) {
        // The destructor does not run for a constructor that raises.
        release_block();
        check_no_byte_skip();
    }
}

BufferInputStream::~BufferInputStream()
{
    release_block();
}

void BufferInputStream::release_block()
{
    if (m_owns_data)
        delete[] m_data;
    // Cleared so that a later release, from set_block or the destructor, does not delete the same
    // block twice.
    m_data = nullptr;
}

void BufferInputStream::set_block(const void* data, int length)
{
    QB_ASSERT(length >= 0);
    release_block();
    if (m_owns_data) {
        trace_allocation(__FILE__, __LINE__);
        // The extra byte holds the NUL: length 3 allocates 4 bytes and sets copy[3]; length 0
        // still gives a valid block.
        char* copy = new char[static_cast<std::size_t>(length) + 1];
        if (length > 0)
            std::memcpy(copy, data, static_cast<std::size_t>(length));
        copy[length] = '\0';
        m_data = copy;
    } else {
        m_data = static_cast<const char*>(data);
    }
    m_length = length;
    m_position = 0;
    m_eof = false;
}
