// FileOutputStream: writes through stdio, counting the position itself.
// Thread-neutral; takes no lock.
#include "sys/streams/FileOutputStream.h"

#include "sys/core/SystemCalls.h"
#include "sys/util/FilePath.h"

FileOutputStream::FileOutputStream(const MyString& file_name, const StreamProperties& properties, bool do_not_open)
    : InternalOutputStream(properties), m_file(nullptr), m_good(true), m_is_fifo(FilePath(file_name).is_fifo()),
      m_position(-1)
{
    set_name(file_name);
    if (do_not_open)
        return;
    m_file = open_file(file_name, "wb");
    m_good = m_file != nullptr;
    if (m_good)
        set_buffer(m_file, m_block_size);
}

FileOutputStream::~FileOutputStream()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void FileOutputStream::flush()
{
    if (m_file != nullptr && std::fflush(m_file) != 0)
        m_good = false;
}

void FileOutputStream::write(const void* buffer, int length)
{
    if (m_file == nullptr)
        return;
    m_good = length == 0;
    if (length <= 0)
        return;
    if (m_is_fifo) {
        m_written = written_after(length);
        m_good = std::fwrite(buffer, static_cast<std::size_t>(length), 1, m_file) == 1;
        return;
    }
    // Only this stream moves the file's position, so once it is known it is
    // carried along instead of asked for (ftell costs a system call per
    // write). Where the position cannot be asked (a device), ask every time,
    // and the stream turns bad as the failed position check says.
    const long before = m_position >= 0 ? m_position : std::ftell(m_file);
    m_good = std::fwrite(buffer, static_cast<std::size_t>(length), 1, m_file) == 1;
    if (!m_good)
        return;
    const long after = before >= 0 ? before + length : std::ftell(m_file);
    m_position = after;
    m_written = static_cast<int>(after);
    m_good = after - before == length;
}
