// OutputStream: the output front end. Owns one internal output stream (ofs),
// checks that it is attached before each use and forwards to it; the text
// writes are reached through internal_stream(). Thread-neutral.
#ifndef QB_SYS_STREAMS_OUTPUTSTREAM_H
#define QB_SYS_STREAMS_OUTPUTSTREAM_H

#include <cstddef>

#include "sys/core/Assertion.h"
#include "sys/streams/InternalOutputStream.h"
#include "sys/streams/MyStream.h"

class OutputStream : public MyStream {
public:
    // Takes ownership of the stream, which may be none.
    explicit OutputStream(InternalOutputStream* stream = nullptr);
    ~OutputStream() override;

    void close() override;
    bool good() override;
    bool fail() override;  // the internal stream's bad
    bool is_open() override;
    void set_name(const MyString& name) override;
    MyString name() override;

    // Attaches a stream to a detached front end; answers good().
    bool open(InternalOutputStream* stream);
    void set_data_format(int data_format);
    void set_format_mask(int mask);
    int format_mask();
    void set_precision(int count);
    int written();

    // Converted to the stream's byte order; nothing on a stream that is not
    // good, and nothing is reported then.
    void write(const void* buffer, int length);
    // The single byte 255.
    void write_end_mark();
    void flush();

    InternalOutputStream& internal_stream()
    {
        QB_ASSERT(ofs != NULL);
        return *ofs;
    }

private:
    InternalOutputStream& attached();  // checks "ofs!=NULL"

    InternalOutputStream* ofs;
};

#endif
