// InternalOutputStream: the shared conversions of writes (byte order,
// numbers, texts). Thread-neutral.
#include "sys/streams/InternalOutputStream.h"

#include <climits>
#include <sstream>

#include "sys/core/Assertion.h"

// Turns characters, numbers and texts into bytes for the write that a derived stream supplies.
// Numbers and printed output become a MyString first and go through write_text, so everything
// except write_raw passes through write_converted and its byte swap. Nothing here advances
// m_written; written_after only computes the next value.
InternalOutputStream::InternalOutputStream(const StreamProperties& properties)
    : StreamProperties(properties), m_written(0), m_precision(-1)
{
}

void InternalOutputStream::write_converted(const void* buffer, int length)
{
    if (!needs_swap() || length <= 1) {
        write(buffer, length);
        return;
    }
    char* copy = swapped_copy(buffer, length);
    write(copy, length);
    delete[] copy;
}

void InternalOutputStream::write_text(const MyString& text)
{
    // Text is swapped like element data: with four-byte elements in a foreign byte order, "ABCDEF"
    // goes out as "DCBAEF".
    write_converted(text.c_str(), text.size());
}

void InternalOutputStream::write_raw(const MyString& text)
{
    write(text.c_str(), text.size());
}

void InternalOutputStream::write_char(char c)
{
    write_converted(&c, 1);
}

void InternalOutputStream::write_int(int value)
{
    write_text(MyString(value));
}

void InternalOutputStream::write_real(float value)
{
    write_text(MyString(value, m_precision > 0 ? m_precision : -1));
}

void InternalOutputStream::write_formatted(const std::function<void(std::ostream&)>& print)
{
    std::ostringstream out;
    print(out);
    write_text(MyString(out.str().c_str()));
}

void InternalOutputStream::set_precision(int prec)
{
    QB_ASSERT(prec > 0);
    m_precision = prec;
}

int InternalOutputStream::written_after(int length) const
{
    // Added in 64 bits, because an int sum past INT_MAX would be undefined before it could be
    // compared.
    const long long total = static_cast<long long>(m_written) + length;
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}
