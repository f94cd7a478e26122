// MappedBufferInputStream: an input stream over a block that the caller maps
// and keeps: the block must outlive the stream's use. Thread-neutral.
#ifndef QB_SYS_STREAMS_MAPPEDBUFFERINPUTSTREAM_H
#define QB_SYS_STREAMS_MAPPEDBUFFERINPUTSTREAM_H

#include "sys/streams/MemoryInputStream.h"

class MappedBufferInputStream : public MemoryInputStream {
public:
    // Nothing mapped yet. A byte skip is refused.
    explicit MappedBufferInputStream(const StreamProperties& properties);
    ~MappedBufferInputStream() override = default;

    void map(const void* data, int length, int position);
};

#endif
