// OutputCapture: redirecting a standard stream into a file and reading it
// back. Runs on the test's thread.
#include "support/OutputCapture.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace {

// Both stdio and the iostreams may hold text back, so they are emptied before each switch of the
// descriptor; otherwise text lands on the wrong side of it.
void flush_everything(FILE* stream)
{
    std::fflush(stream);
    std::cout.flush();
    std::cerr.flush();
}

}  // namespace

OutputCapture::OutputCapture(FILE* stream)
    : m_stream(stream), m_descriptor(fileno(stream)), m_saved(-1), m_file(std::tmpfile())
{
    if (m_file == nullptr)
        throw std::runtime_error("OutputCapture: no temporary file");
    flush_everything(m_stream);
    // Keeps the original destination open for restore(); a negative m_saved means there is nothing
    // to restore.
    m_saved = dup(m_descriptor);
    if (m_saved < 0 || dup2(fileno(m_file), m_descriptor) < 0)
        throw std::runtime_error("OutputCapture: cannot redirect the stream");
}

OutputCapture::~OutputCapture()
{
    restore();
    std::fclose(m_file);
}

void OutputCapture::restore()
{
    // Makes a second call harmless, as when the destructor follows text().
    if (m_saved < 0)
        return;
    flush_everything(m_stream);
    dup2(m_saved, m_descriptor);
    close(m_saved);
    m_saved = -1;

    // The redirected descriptor shared this file's offset, which the writes left at the end.
    std::rewind(m_file);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
        m_text.append(buffer, got);
}

std::string OutputCapture::text()
{
    restore();
    return m_text;
}
