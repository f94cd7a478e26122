// BufferOutputStream: an output stream that collects the written bytes in a
// growing memory block, which its owner reads through m_data and m_length.
// Thread-neutral.
#ifndef QB_SYS_STREAMS_BUFFEROUTPUTSTREAM_H
#define QB_SYS_STREAMS_BUFFEROUTPUTSTREAM_H

#include "sys/streams/InternalOutputStream.h"

class BufferOutputStream : public InternalOutputStream {
public:
    // Named "[output buffer]", empty and good.
    explicit BufferOutputStream(const StreamProperties& properties);
    ~BufferOutputStream() override;
    BufferOutputStream(const BufferOutputStream&) = delete;
    BufferOutputStream& operator=(const BufferOutputStream&) = delete;

    bool good() override { return m_good; }
    bool bad() override { return !m_good; }
    // Hands nothing on: releases the collected bytes.
    void flush() override;
    // Appends. When the block cannot grow the stream turns bad and keeps the
    // bytes it holds.
    void write(const void* buffer, int length) override;

    char* m_data;  // malloc'ed, or none
    int m_length;

private:
    bool m_good;
};

#endif
