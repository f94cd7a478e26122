// OutputStream: the forwarding to the attached internal stream.
// Thread-neutral.
#include "sys/streams/OutputStream.h"

// Forwards calls to the internal stream that it owns through ofs. Ownership starts in the
// constructor or open and ends in close, which the destructor also runs. Apart from is_open and
// close, the operations need an attached stream and assert it.
OutputStream::OutputStream(InternalOutputStream* stream) : ofs(stream) {}

OutputStream::~OutputStream()
{
    close();
}

InternalOutputStream& OutputStream::attached()
{
    // The failure message shows the condition as written here.
    // clang-format off
    QB_ASSERT(ofs!=NULL);
    // clang-format on
    return *ofs;
}

void OutputStream::close()
{
    delete ofs;
    // Clearing the pointer makes a second close a harmless delete of null and lets open attach
    // another stream.
    ofs = nullptr;
}

bool OutputStream::good()
{
    return attached().good();
}

bool OutputStream::fail()
{
    return attached().bad();
}

bool OutputStream::is_open()
{
    return ofs != nullptr;
}

void OutputStream::set_name(const MyString& name)
{
    internal_stream().set_name(name);
}

MyString OutputStream::name()
{
    return internal_stream().name();
}

bool OutputStream::open(InternalOutputStream* stream)
{
    QB_ASSERT(ofs == NULL);
    ofs = stream;
    // The stream stays attached and owned even when this answers false, so close must come before
    // another open.
    return good();
}

void OutputStream::set_data_format(int data_format)
{
    internal_stream().set_data_format(data_format);
}

void OutputStream::set_format_mask(int mask)
{
    internal_stream().set_format_mask(mask);
}

int OutputStream::format_mask()
{
    return internal_stream().format_mask();
}

void OutputStream::set_precision(int count)
{
    internal_stream().set_precision(count);
}

int OutputStream::written()
{
    return internal_stream().written();
}

void OutputStream::write(const void* buffer, int length)
{
    if (good())
        ofs->write_converted(buffer, length);
}

void OutputStream::write_end_mark()
{
    // The cast gives the byte 0xFF even where char is signed; a single byte is never swapped.
    const char end_mark = static_cast<char>(255);
    internal_stream().write_converted(&end_mark, 1);
}

void OutputStream::flush()
{
    attached().flush();
}
