// FileStream: the stdio buffer and the seek origins. Thread-neutral.
#include "sys/streams/FileStream.h"

#include <new>

#include "sys/core/Assertion.h"

// Holds the stdio buffer for a derived file stream and translates seek origins. set_buffer belongs
// right after the open, and once per open file, since it deletes the previous buffer while stdio
// may still be using it.
FileStream::FileStream() : m_buffer(nullptr) {}

FileStream::~FileStream()
{
    delete[] m_buffer;
}

void FileStream::set_buffer(std::FILE* file, int size)
{
    if (size < 2)
        return;
    delete[] m_buffer;
    m_buffer = new (std::nothrow) char[static_cast<std::size_t>(size)];
    if (m_buffer != nullptr)
        std::setvbuf(file, m_buffer, _IOFBF, static_cast<std::size_t>(size));
}

int FileStream::whence(int origin)
{
    switch (origin) {
    case 0: return SEEK_SET;
    case 1: return SEEK_CUR;
    case 2: return SEEK_END;
    default: QB_ASSERT(false); return SEEK_SET;
    }
}
