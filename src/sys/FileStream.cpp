/*
 * Keeps at most one heap buffer at a time for stdio to use; the next accepted set_buffer call or
 * the destructor frees it.
 */
#include "sys/FileStream.h"

#include <new>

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
