// InputStream: the input front end. Owns one internal input stream (ifs),
// checks that it is attached before each use and forwards to it; get and
// read deliver the data in host byte order. Thread-neutral.
#ifndef QB_SYS_STREAMS_INPUTSTREAM_H
#define QB_SYS_STREAMS_INPUTSTREAM_H

#include <cstddef>

#include "sys/core/Assertion.h"
#include "sys/streams/InternalInputStream.h"
#include "sys/streams/MyStream.h"

class InputStream : public MyStream {
public:
    // Takes ownership of the stream, which may be none.
    explicit InputStream(InternalInputStream* stream = nullptr);
    ~InputStream() override;

    void close() override;
    bool good() override;
    bool fail() override;  // the internal stream's end of data
    bool is_open() override;
    void set_name(const MyString& name) override;
    MyString name() override;

    // Attaches a stream to a detached front end; answers good().
    bool open(InternalInputStream* stream);
    // The given type is checked against the current mask first; then all
    // properties, the mask, name and debug level are copied.
    void copy_properties(const StreamProperties& properties);
    void set_data_format(int data_format);
    void set_format_mask(int mask);
    int format_mask();

    // One byte as a signed 8-bit value, or -1 at the end of the data (a byte
    // 0xFF also reads as -1).
    int get();
    // Only on a good stream: reading past the end is a broken invariant.
    void read(void* buffer, int length);
    int tell();
    bool seek(int offset, int origin);
    bool rewind();

    InternalInputStream& internal_stream()
    {
        QB_ASSERT(ifs != NULL);
        return *ifs;
    }

private:
    InternalInputStream& attached();  // checks "ifs!=NULL"

    InternalInputStream* ifs;
};

#endif
