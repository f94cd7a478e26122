// PrmIo's writer: a header comment, one block or value per line, two blanks of
// indentation per open block, "?" for undefined values. It never scrambles,
// converts no line ends and closes no block by itself.
#include "sys/prm/PrmIo.h"

#include <cerrno>
#include <cstring>
#include <typeinfo>

#include "sys/core/Assertion.h"
#include "sys/core/TracedCall.h"
#include "sys/streams/FileOutputStream.h"
#include "sys/streams/OutputStream.h"
#include "sys/streams/StreamProperties.h"

// Writes parameter text to an output front end: values and blocks become parenthesised lines, put
// together from write_indentation, write_text and end_line, which reach the stream through
// output_handler. The stream is either handed in here and stays the caller's, or is made and owned
// by create. Nesting is kept in m_indentation, which write_block_start and write_block_end move by
// two, so these calls must come in pairs. The << operators add a bare value without blank,
// indentation or line end.
PrmIo::PrmIo(MyStream* output, const MyString& header)
    : Abortable("Streamed Output PrmIo"), m_handler(output), m_owns_handler(false)
{
    reset_state();
    write_header(header);
}

// As input_handler: the exact type takes no full cast.
OutputStream* PrmIo::output_handler() const
{
    QB_ASSERT(m_handler != 0);
    if (typeid(*m_handler) == typeid(OutputStream))
        return static_cast<OutputStream*>(m_handler);
    // A class derived from OutputStream fails the exact test above and is found here; a handler of
    // another kind gives null and raises.
    OutputStream* output = dynamic_cast<OutputStream*>(m_handler);
    if (output == 0)
        raise_cast_error();
    return output;
}

// A normal return does not prove that the file is open: after an interrupted call it only warns,
// releases the handler and writes no header.
void PrmIo::create(const MyString& file_name, const MyString& header)
{
    const TracedCall traced(*this, "create", __FILE__, __LINE__);
    if (m_handler != 0)
        raise_error("Descriptor already in use");
    // As in open: what this object makes, it deletes.
    m_owns_handler = true;
    m_handler = new OutputStream(new FileOutputStream(file_name, StreamProperties()));
    bool skip_header = false;
    if (m_handler->fail()) {
        // errno still has to be the one left by the failed open, so nothing that may change it can
        // go between the creation and this test.
        if (errno != EINTR)
            raise_error("impossible to create file %q, %s", file_name, system_error_text());
        warning("interrupted system call while creating %q", file_name);
        delete_handler();
        skip_header = true;
    }
    set_name(file_name);
    if (!skip_header)
        write_header(header);
}

void PrmIo::write_header(const MyString& text)
{
    InternalOutputStream& out = output_handler()->internal_stream();
    out.write_raw("! ");
    out.write_raw(text);
    m_current_line = 2;
}

void PrmIo::write_text(const char* text)
{
    QB_ASSERT(text != 0);
    output_handler()->internal_stream().write_converted(text, static_cast<int>(std::strlen(text)));
}

void PrmIo::write_indentation()
{
    InternalOutputStream& out = output_handler()->internal_stream();
    // m_indentation counts blanks, not levels: two open blocks give 4.
    for (int i = 0; i < m_indentation; ++i)
        out.write_char(' ');
}

void PrmIo::end_line()
{
    write_text("\n");
    count_line();
}

void PrmIo::write_block_start(const char* name)
{
    write_indentation();
    write_text("( ");
    write_text(name);
    end_line();
    // Raised only after the block's own line is out: a block started at 2 has its name behind two
    // blanks and its contents behind four.
    m_indentation += 2;
}

void PrmIo::write_block_end()
{
    // Lowered before the line is written, so that the closing parenthesis lines up with the
    // opening one. Needs an open block.
    m_indentation -= 2;
    write_indentation();
    write_text(")");
    end_line();
}

void PrmIo::write_scalar(const char* name, bool value)
{
    write_indentation();
    write_text("( ");
    write_text(name);
    write_text(value ? " yes )" : " no )");
    end_line();
}

void PrmIo::write_scalar(const char* name, float value, int digits)
{
    write_indentation();
    write_text("( ");
    write_text(name);
    write_text(" ");
    // Tested before any formatting, so an undefined value also leaves the stream's precision
    // untouched.
    if (is_undefined_real(value)) {
        write_text("?");
    } else {
        output_handler()->set_precision(digits);
        output_handler()->internal_stream().write_real(value);
    }
    write_text(" )");
    end_line();
}

void PrmIo::write_scalar(const char* name, int value)
{
    write_indentation();
    write_text("( ");
    write_text(name);
    write_text(" ");
    if (value == UNDEFINED_INTEGER)
        write_text("?");
    else
        output_handler()->internal_stream().write_int(value);
    write_text(" )");
    end_line();
}

void PrmIo::write_scalar(const char* name, const char* text)
{
    write_indentation();
    write_text("( ");
    write_text(name);
    write_text(" ");
    // Only null counts as undefined; an empty text is written as nothing between the two blanks.
    write_text(text == 0 ? "?" : text);
    write_text(" )");
    end_line();
}

// Sets no precision, unlike write_scalar, and has no "?" form: the value goes out with the
// stream's current digits.
PrmIo& PrmIo::operator<<(float value)
{
    output_handler()->internal_stream().write_real(value);
    return *this;
}

// Null is a broken precondition here (write_text asserts), whereas write_scalar turns it into "?".
PrmIo& PrmIo::operator<<(const char* text)
{
    write_text(text);
    return *this;
}

PrmIo& PrmIo::operator<<(int value)
{
    output_handler()->internal_stream().write_int(value);
    return *this;
}
