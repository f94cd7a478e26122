// FileInputOutputStream: reads and writes a file through a descriptor, at a
// given offset or at the current position, with the byte-order conversion of
// the other streams. Not an internal input or output stream.
//
// Threads: a shared stream holds its descriptor's lock around each read_at,
// write_at and the close, so that the seek and the transfer of one call are
// not separated by another thread's call on the same descriptor. The lock is
// one per descriptor for the whole process (the registry below, guarded by
// its own mutex and never held together with a descriptor lock). tell, seek,
// ok and fail take no lock. An unshared stream takes no lock at all.
#ifndef QB_SYS_STREAMS_FILEINPUTOUTPUTSTREAM_H
#define QB_SYS_STREAMS_FILEINPUTOUTPUTSTREAM_H

#include "sys/core/ThreadSafe.h"
#include "sys/streams/FileStream.h"
#include "sys/streams/StreamProperties.h"

class FileInputOutputStream : public StreamProperties, public FileStream {
public:
    // Opens the file for reading and writing, creating it (owner read and
    // write) when it is missing. A file that cannot be opened leaves the
    // stream not ok; nothing is raised.
    FileInputOutputStream(const MyString& file_name, const StreamProperties& properties, bool shared);
    ~FileInputOutputStream() override;

    // The descriptor's position; -1 without a descriptor.
    long long tell();
    // origin 0 from the start, 1 from the current position, 2 from the end.
    bool seek(long long offset, int origin);

    // At offset, or at the current position for -1. ok() afterwards when
    // every byte was transferred (transferring nothing is ok); an offset
    // that cannot be reached transfers nothing and is not ok.
    void write_at(const void* buffer, int length, long long offset = -1);
    void read_at(void* buffer, int length, long long offset = -1);
    // The same with the elements converted between the stream's byte order
    // and the host's; the caller's buffer is not changed by a write.
    void write_converted(const void* buffer, int length, long long offset = -1);
    void read_converted(void* buffer, int length, long long offset = -1);

    bool ok() const { return m_ok; }
    bool fail() const { return !m_ok; }
    bool is_shared() const { return m_shared; }
    // The position after the last complete write.
    int last_position() const { return m_last_position; }

    // The process-wide lock of a descriptor, made on first request.
    static ThreadSafe& descriptor_lock(int descriptor);

private:
    // Positions for an offset other than -1; false when it cannot.
    bool position_at(long long offset);
    void lock();
    void unlock();

    int m_descriptor;
    bool m_ok;
    bool m_shared;
    int m_last_position;
    ThreadSafe* m_lock;  // the descriptor's lock while shared and open
};

#endif
