// InternalOutputStream: the interface of the objects that take the bytes of
// an output front end (memory blocks, files), with the conversions that the
// writers share: element byte order, numbers and texts.
// Thread-neutral: a stream is used by one thread at a time.
#ifndef QB_SYS_STREAMS_INTERNALOUTPUTSTREAM_H
#define QB_SYS_STREAMS_INTERNALOUTPUTSTREAM_H

#include <functional>
#include <iosfwd>

#include "sys/core/MyString.h"
#include "sys/streams/StreamProperties.h"

class InternalOutputStream : public StreamProperties {
public:
    explicit InternalOutputStream(const StreamProperties& properties);
    ~InternalOutputStream() override = default;

    virtual bool good() = 0;
    virtual bool bad() = 0;  // always !good()
    virtual void flush() = 0;
    virtual void write(const void* buffer, int length) = 0;

    // write with each element in the stream's byte order; the caller's
    // buffer is left as it is.
    void write_converted(const void* buffer, int length);
    void write_text(const MyString& text);  // converted, without the NUL
    void write_raw(const MyString& text);   // never converted
    void write_char(char c);
    void write_int(int value);
    // m_precision significant digits, or the default six when not set.
    void write_real(float value);
    // Runs the function on a fresh string stream and writes what it printed.
    void write_formatted(const std::function<void(std::ostream&)>& print);
    void set_precision(int prec);
    int precision() const { return m_precision; }
    // Bytes written so far (files: the position after the last write).
    int written() const { return m_written; }

protected:
    // m_written + length, held at the largest 32-bit value instead of
    // wrapping on a stream that outgrows it.
    int written_after(int length) const;

    int m_written;
    int m_precision;
};

#endif
