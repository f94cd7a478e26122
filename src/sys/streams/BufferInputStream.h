// BufferInputStream: an input stream over a memory block, either a private
// copy (NUL-terminated after its last byte) or the caller's block used in
// place, which must then outlive the stream. Thread-neutral.
#ifndef QB_SYS_STREAMS_BUFFERINPUTSTREAM_H
#define QB_SYS_STREAMS_BUFFERINPUTSTREAM_H

#include "sys/streams/MemoryInputStream.h"

class BufferInputStream : public MemoryInputStream {
public:
    // Named "[input buffer, size N]". A byte skip is refused.
    BufferInputStream(const void* data, int length, bool copy, const StreamProperties& properties);
    ~BufferInputStream() override;
    BufferInputStream(const BufferInputStream&) = delete;
    BufferInputStream& operator=(const BufferInputStream&) = delete;

    bool owns_data() const { return m_owns_data; }
    const char* data() const { return m_data; }

private:
    void set_block(const void* data, int length);
    void release_block();

    bool m_owns_data;
};

#endif
