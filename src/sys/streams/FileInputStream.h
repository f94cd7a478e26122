// FileInputStream: an internal input stream over a file read through stdio,
// starting at the byte skip of its properties. Thread-neutral; takes no lock.
#ifndef QB_SYS_STREAMS_FILEINPUTSTREAM_H
#define QB_SYS_STREAMS_FILEINPUTSTREAM_H

#include <cstdio>

#include "sys/streams/FileStream.h"
#include "sys/streams/InternalInputStream.h"

class FileInputStream : public InternalInputStream, public FileStream {
public:
    // Named after the file. A file that cannot be opened leaves the stream
    // not good; nothing is raised.
    FileInputStream(const MyString& file_name, const StreamProperties& properties);
    ~FileInputStream() override;

    int tell() override;  // -1 without a file
    bool seek(int offset, int origin) override;
    bool good() override { return m_good; }
    bool eof() override { return !m_good; }
    // One number in text; a text that is not a number leaves the target as
    // it was and the stream good. Only with block size 1 (raises otherwise).
    void ascii_read_float(float* target) override;
    void ascii_read_int(int* target) override;
    // Good afterwards only when the whole block was read; reading nothing
    // makes the stream good again.
    void read(void* buffer, int length) override;

    std::FILE* file() const { return m_file; }

private:
    void check_text_read();

    std::FILE* m_file;
    bool m_good;
};

#endif
