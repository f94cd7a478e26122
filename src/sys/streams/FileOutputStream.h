// FileOutputStream: an internal output stream over a file written through
// stdio, also over a FIFO (whose position cannot be asked, so the bytes are
// counted instead). Thread-neutral; takes no lock.
#ifndef QB_SYS_STREAMS_FILEOUTPUTSTREAM_H
#define QB_SYS_STREAMS_FILEOUTPUTSTREAM_H

#include <cstdio>

#include "sys/streams/FileStream.h"
#include "sys/streams/InternalOutputStream.h"

class FileOutputStream : public InternalOutputStream, public FileStream {
public:
    // Named after the file, which is created or emptied unless do_not_open
    // is set (the stream is then good and writes nothing). Opening a FIFO
    // waits for its reader. A file that cannot be opened leaves the stream
    // not good; nothing is raised. The byte skip is not used on output.
    FileOutputStream(const MyString& file_name, const StreamProperties& properties, bool do_not_open = false);
    ~FileOutputStream() override;

    bool good() override { return m_good; }
    bool bad() override { return !m_good; }
    // Turns the stream bad when the buffered bytes cannot be written.
    void flush() override;
    // Good afterwards when the whole block went out (writing nothing is
    // good); written() is then the file position, or the bytes sent so far
    // on a FIFO.
    void write(const void* buffer, int length) override;

    bool is_fifo() const { return m_is_fifo; }
    std::FILE* file() const { return m_file; }

private:
    std::FILE* m_file;
    bool m_good;
    bool m_is_fifo;
    long m_position;  // the file position after the last write; -1 until known
};

#endif
