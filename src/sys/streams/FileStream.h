// FileStream: the part the file streams share: the stdio buffer that a block
// size other than 1 asks for (the two stdio streams), and the meaning of a
// seek origin. The buffer outlives the file: the derived stream closes its
// file before this part releases it. Thread-neutral.
#ifndef QB_SYS_STREAMS_FILESTREAM_H
#define QB_SYS_STREAMS_FILESTREAM_H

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

    // SEEK_SET, SEEK_CUR or SEEK_END for origin 0, 1 or 2 (from the start,
    // the current position, the end); any other origin is a broken caller.
    static int whence(int origin);

protected:
    char* m_buffer;
};

#endif
