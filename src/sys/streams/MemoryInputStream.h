// MemoryInputStream: what the two memory input streams share, reading and
// positioning in a block of bytes held in memory. BufferInputStream holds a
// block of its own or a borrowed one; MappedBufferInputStream reads a block
// that its caller maps. Thread-neutral.
#ifndef QB_SYS_STREAMS_MEMORYINPUTSTREAM_H
#define QB_SYS_STREAMS_MEMORYINPUTSTREAM_H

#include "sys/streams/InternalInputStream.h"

class MemoryInputStream : public InternalInputStream {
public:
    ~MemoryInputStream() override = default;

    int tell() override { return m_position; }
    // Moves without looking at the end-of-data flag. A position beyond the
    // 32-bit range is held at its limit (not good) and reported with false.
    bool seek(int offset, int origin) override;
    bool good() override { return m_position >= 0 && m_position < m_length; }
    bool eof() override { return m_eof; }
    void clear_eof() { m_eof = false; }
    // Text reads are not offered on memory.
    void ascii_read_float(float* target) override;
    void ascii_read_int(int* target) override;
    // Delivers at most the bytes left. Once the end flag is set nothing is
    // delivered until clear_eof, also after a seek back.
    void read(void* buffer, int length) override;

protected:
    // Refuses a byte skip ("Byteskip not supported"): memory has no header.
    explicit MemoryInputStream(const StreamProperties& properties);
    void check_no_byte_skip();

    const char* m_data;
    int m_position;
    int m_length;
    bool m_eof;
};

#endif
