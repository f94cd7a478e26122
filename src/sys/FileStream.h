// FileStream: the part the two stdio file streams share, the stdio buffer
// that a block size other than 1 asks for. The buffer outlives the file: the
// derived stream closes its file before this part releases it.
#ifndef QB_SYS_FILESTREAM_H
#define QB_SYS_FILESTREAM_H

#include <cstdio>

class FileStream {
public:
    FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    virtual ~FileStream();

    // Gives a newly opened file a fully buffered stdio buffer of size bytes;
    // a size below 2 keeps the stdio default, and so does a size that cannot
    // be allocated (the buffer only changes how often the file is accessed).
    void set_buffer(std::FILE* file, int size);

protected:
    char* m_buffer;
};

#endif
