// File: one handle for reading and writing a plain file (stdio) or a gzip file
// (zlib's gz interface), with byte, 16-bit and 32-bit reads in both byte orders
// and big-endian writes. The back end is chosen once, by the constructor's flag.
//
// The handle never raises: open answers with a truth value, and a short read or
// write only sets the sticky error flag that failed() reports until the next
// open. Not synchronised: a handle is used by one thread at a time.
#ifndef QB_FILES_FILE_H
#define QB_FILES_FILE_H

#include <zlib.h>

#include <cstdint>
#include <cstdio>

// A back end: plain or gzip. Every operation on a closed back end does nothing.
class File_impl {
public:
    File_impl() = default;
    File_impl(const File_impl&) = delete;
    File_impl& operator=(const File_impl&) = delete;
    virtual ~File_impl() = default;

    // Clears the error flag; true when a handle was obtained. Does not close
    // a handle that is already open (the File handle does that first).
    virtual bool open(const char* path, const char* mode) = 0;
    // A close that cannot write out buffered data sets the error flag.
    virtual void close() = 0;
    // The length of the file's contents, in 64 bits (files of 2 GiB and more
    // exist); the position is left where it was.
    virtual std::int64_t getSize() = 0;
    // From the start of the file; the library's result is not reported.
    virtual void seek(std::int32_t offset) = 0;
    // A transfer shorter than count sets the error flag.
    virtual void read(void* buffer, std::int32_t count) = 0;
    virtual void write(const void* buffer, std::int32_t count) = 0;

    bool failed() const { return _error; }

protected:
    bool _error = false;
};

class stdFile : public File_impl {
public:
    stdFile() = default;
    ~stdFile() override;
    bool open(const char* path, const char* mode) override;
    void close() override;
    std::int64_t getSize() override;
    void seek(std::int32_t offset) override;
    void read(void* buffer, std::int32_t count) override;
    void write(const void* buffer, std::int32_t count) override;

private:
    FILE* _handle = nullptr;
};

class zlibFile : public File_impl {
public:
    zlibFile() = default;
    ~zlibFile() override;
    bool open(const char* path, const char* mode) override;
    void close() override;
    // The uncompressed length. zlib's gz interface cannot seek relative to the
    // end, so in read mode the rest of the stream is decompressed and counted
    // and the position is then sought back; in write mode the data only grows
    // at the end, so the length is the number of bytes written so far.
    std::int64_t getSize() override;
    void seek(std::int32_t offset) override;
    void read(void* buffer, std::int32_t count) override;
    void write(const void* buffer, std::int32_t count) override;

private:
    gzFile _handle = nullptr;
};

class File {
public:
    explicit File(bool compressed);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Closes what is open, then opens the name in the directory ("." or empty:
    // the name alone; otherwise directory "/" name) with the mode unchanged.
    bool open(const char* name, const char* directory, const char* mode);
    void close();
    bool failed() const;
    std::int64_t getSize();
    void seek(std::int32_t offset);
    void read(void* buffer, std::int32_t count);
    void write(const void* buffer, std::int32_t count);

    // A byte that could not be read (closed handle, end of file) reads as 0.
    std::uint8_t readByte();
    std::uint16_t readWordLE();
    std::uint32_t readLongLE();
    std::uint16_t readWordBE();
    std::uint32_t readLongBE();
    void writeByte(std::uint8_t value);
    void writeWordBE(std::uint16_t value);
    void writeLongBE(std::uint32_t value);

private:
    File_impl* m_impl;
};

#endif
