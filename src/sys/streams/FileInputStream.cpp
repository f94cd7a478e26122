// FileInputStream: reads through stdio. Thread-neutral; takes no lock.
#include "sys/streams/FileInputStream.h"

#include "sys/core/SystemCalls.h"
#include "sys/core/TracedCall.h"

FileInputStream::FileInputStream(const MyString& file_name, const StreamProperties& properties)
    : InternalInputStream(properties), m_file(nullptr), m_good(false)
{
    set_name(file_name);
    m_file = open_file(file_name, "rb");
    m_good = m_file != nullptr;
    if (m_good) {
        // stdio accepts a new buffer only before the first operation on the file, so this must
        // precede the seek.
        set_buffer(m_file, m_block_size);
        // A skip beyond the end shows at the first read.
        seek(m_byte_skip, 0);
    }
}

FileInputStream::~FileInputStream()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

int FileInputStream::tell()
{
    if (m_file == nullptr)
        return -1;
    return static_cast<int>(std::ftell(m_file));
}

bool FileInputStream::seek(int offset, int origin)
{
    const int from = whence(origin);
    if (m_file == nullptr)
        return false;
    // A successful fseek clears stdio's own end-of-file mark, but m_good keeps the result of the
    // last read until the next one.
    return std::fseek(m_file, offset, from) == 0;
}

void FileInputStream::check_text_read()
{
    if (m_block_size != 1)
        raise_error("called whereas block size == %d (!= 1)", MyString(m_block_size));
}

void FileInputStream::ascii_read_float(float* target)
{
    const TracedCall traced(*this, "ascii_read_float", __FILE__, __LINE__);
    // Checked before the file is looked at, so a wrong block size raises an error even when no
    // file is open.
    check_text_read();
    // Text such as "abc" makes fscanf return 0, not EOF, and stays unread, so the next call meets
    // it again.
    if (m_file != nullptr)
        m_good = std::fscanf(m_file, "%f", target) != EOF;
}

void FileInputStream::ascii_read_int(int* target)
{
    const TracedCall traced(*this, "ascii_read_int", __FILE__, __LINE__);
    check_text_read();
    if (m_file != nullptr)
        m_good = std::fscanf(m_file, "%d", target) != EOF;
}

void FileInputStream::read(void* buffer, int length)
{
    if (m_file == nullptr)
        return;
    if (length <= 0) {
        m_good = true;
        return;
    }
    // The block is requested as one item, so fread returns 1 only for all of it: 10 bytes asked
    // for with 6 left gives 0.
    m_good = std::fread(buffer, static_cast<std::size_t>(length), 1, m_file) == 1;
}
