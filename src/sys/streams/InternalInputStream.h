// InternalInputStream: the interface of the objects that deliver bytes to an
// input front end (memory blocks, files). Each stream carries the properties
// it was built from and converts element byte order in read_converted.
// Thread-neutral: a stream is used by one thread at a time.
#ifndef QB_SYS_STREAMS_INTERNALINPUTSTREAM_H
#define QB_SYS_STREAMS_INTERNALINPUTSTREAM_H

#include "sys/streams/StreamProperties.h"

class InternalInputStream : public StreamProperties {
public:
    explicit InternalInputStream(const StreamProperties& properties);
    ~InternalInputStream() override = default;

    virtual int tell() = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    virtual bool seek(int offset, int origin) = 0;
    virtual bool good() = 0;
    virtual bool eof() = 0;
    // Text reads of one number; only streams over text files offer them.
    virtual void ascii_read_float(float* target) = 0;
    virtual void ascii_read_int(int* target) = 0;
    virtual void read(void* buffer, int length) = 0;

    // read, then the bytes of each element put into host order.
    void read_converted(void* buffer, int length);
};

#endif
