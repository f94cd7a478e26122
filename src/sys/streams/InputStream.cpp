// InputStream: the forwarding to the attached internal stream.
// Thread-neutral.
#include "sys/streams/InputStream.h"

// Forwards each call to the one internal stream it owns, held in ifs. The stream arrives through
// this constructor or open, and close deletes it; in between, calls that need it assert that it is
// attached. Only is_open and close may be used on a detached front end.
InputStream::InputStream(InternalInputStream* stream) : ifs(stream) {}

InputStream::~InputStream()
{
    close();
}

InternalInputStream& InputStream::attached()
{
    // The failure message shows the condition as written here.
    // clang-format off
    QB_ASSERT(ifs!=NULL);
    // clang-format on
    return *ifs;
}

void InputStream::close()
{
    // Deleting null does nothing, so closing twice, or destroying after a close, is fine.
    delete ifs;
    ifs = nullptr;
}

bool InputStream::good()
{
    return attached().good();
}

bool InputStream::fail()
{
    return attached().eof();
}

bool InputStream::is_open()
{
    return ifs != nullptr;
}

void InputStream::set_name(const MyString& name)
{
    internal_stream().set_name(name);
}

MyString InputStream::name()
{
    return internal_stream().name();
}

bool InputStream::open(InternalInputStream* stream)
{
    QB_ASSERT(ifs == NULL);
    ifs = stream;
    // good() asserts an attached stream, so null is refused here although the constructor takes
    // it.
    return good();
}

void InputStream::copy_properties(const StreamProperties& properties)
{
    InternalInputStream& stream = internal_stream();
    stream.set_data_format(properties.data_format());
    // The cast limits the assignment to the properties part; the stream's own data and position
    // are untouched.
    static_cast<StreamProperties&>(stream) = properties;
}

void InputStream::set_data_format(int data_format)
{
    internal_stream().set_data_format(data_format);
}

void InputStream::set_format_mask(int mask)
{
    internal_stream().set_format_mask(mask);
}

int InputStream::format_mask()
{
    return internal_stream().format_mask();
}

int InputStream::get()
{
    InternalInputStream& stream = attached();
    signed char byte = 0;
    stream.read_converted(&byte, 1);
    // Checked after the read, because only the attempt shows the end.
    if (stream.eof())
        return -1;
    // Bytes from 128 up come out negative: 0xC5 gives -59.
    return byte;
}

void InputStream::read(void* buffer, int length)
{
    // good() also asserts the attachment, so ifs can be used directly below.
    QB_ASSERT(good());
    ifs->read_converted(buffer, length);
}

int InputStream::tell()
{
    return attached().tell();
}

bool InputStream::seek(int offset, int origin)
{
    return attached().seek(offset, origin);
}

bool InputStream::rewind()
{
    // Goes to offset 0 of the internal stream; on a FileInputStream that is the start of the file,
    // not the byte skip.
    return attached().seek(0, 0);
}
