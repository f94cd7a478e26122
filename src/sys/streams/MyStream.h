// MyStream: the abstract stream front end that callers hold. An input or
// output front end owns one internal stream and forwards to it. Not an
// Abortable: misuse is reported through assertions. Thread-neutral.
#ifndef QB_SYS_STREAMS_MYSTREAM_H
#define QB_SYS_STREAMS_MYSTREAM_H

#include "sys/core/MyString.h"

class MyStream {
public:
    MyStream() = default;
    MyStream(const MyStream&) = delete;
    MyStream& operator=(const MyStream&) = delete;
    virtual ~MyStream();

    // Deletes the internal stream; closing twice is harmless.
    virtual void close() = 0;
    virtual bool good() = 0;
    virtual bool fail() = 0;
    virtual bool is_open() = 0;
    virtual void set_name(const MyString& name) = 0;
    // The internal stream's name (a file stream's is its file name).
    virtual MyString name() = 0;
};

#endif
