// File and its two back ends. Runs on whichever thread owns the handle.
#include "files/File.h"

#include "files/GzipOpen.h"
#include "sys/core/MyString.h"
#include "sys/core/SystemCalls.h"

// --- stdFile --------------------------------------------------------------

stdFile::~stdFile()
{
    // Closing again after File's destructor has closed is harmless, since close returns at a null
    // handle.
    close();
}

bool stdFile::open(const char* path, const char* mode)
{
    _error = false;
    _handle = open_file(path, mode);
    return _handle != nullptr;
}

void stdFile::close()
{
    if (_handle == nullptr)
        return;
    // Buffered bytes are written only now: a failure here loses data, so it
    // is kept in the error flag like any short write.
    if (std::fclose(_handle) != 0)
        _error = true;
    // Cleared even when fclose failed: the stream is gone either way, and a second close must not
    // pass it on again.
    _handle = nullptr;
}

std::int64_t stdFile::getSize()
{
    if (_handle == nullptr)
        return 0;
    // 64-bit positions: long has only 32 bits on some systems.
    const long long position = file_tell(_handle);
    file_seek(_handle, 0, SEEK_END);
    const long long size = file_tell(_handle);
    file_seek(_handle, position, SEEK_SET);
    return static_cast<std::int64_t>(size);
}

void stdFile::seek(std::int32_t offset)
{
    // The 32-bit offset reaches only the first 2 GiB, although getSize can report more.
    if (_handle != nullptr)
        std::fseek(_handle, offset, SEEK_SET);
}

void stdFile::read(void* buffer, std::int32_t count)
{
    if (_handle == nullptr)
        return;
    // A negative count is a transfer that cannot happen, not a huge one.
    if (count < 0 || std::fread(buffer, 1, static_cast<size_t>(count), _handle) != static_cast<size_t>(count))
        _error = true;
}

void stdFile::write(const void* buffer, std::int32_t count)
{
    if (_handle == nullptr)
        return;
    // A count of 0 passes without error, since fwrite then returns 0 as well.
    if (count < 0 || std::fwrite(buffer, 1, static_cast<size_t>(count), _handle) != static_cast<size_t>(count))
        _error = true;
}

// --- zlibFile -------------------------------------------------------------

zlibFile::~zlibFile()
{
    close();
}

bool zlibFile::open(const char* path, const char* mode)
{
    _error = false;
    _handle = open_gzip_file(path, mode);
    return _handle != nullptr;
}

void zlibFile::close()
{
    if (_handle == nullptr)
        return;
    // For a write handle this compresses and writes what is still pending. For a read handle zlib
    // also reports a last read that ended in the middle of the gzip stream, so a truncated file
    // can set the flag here.
    if (gzclose(_handle) != Z_OK)
        _error = true;
    _handle = nullptr;
}

std::int64_t zlibFile::getSize()
{
    if (_handle == nullptr)
        return 0;
    const z_off_t position = gztell(_handle);
    if (position < 0)
        return 0;
    char chunk[8192];
    // Counting starts at the current position, as the bytes before it are not read again: from
    // 100, reads of 8192, 500 and 0 bytes give 8792.
    z_off_t size = position;
    for (;;) {
        const int got = gzread(_handle, chunk, sizeof chunk);
        if (got < 0) {
            // A write handle refuses to read: its length is what was written.
            // A damaged stream gives the length up to the damage.
            break;
        }
        if (got == 0)
            break;
        size += got;
    }
    // Must come before the seek: gzseek refuses to move while a stream error from the counting is
    // still set.
    gzclearerr(_handle);
    // Going back in a read handle makes zlib rewind and decompress again up to position, so a size
    // query can cost two passes over the data.
    gzseek(_handle, position, SEEK_SET);
    return static_cast<std::int64_t>(size);
}

void zlibFile::seek(std::int32_t offset)
{
    // The offset counts uncompressed bytes. A write handle can only move forward, and zlib fills
    // the gap with zeros.
    if (_handle != nullptr)
        gzseek(_handle, offset, SEEK_SET);
}

void zlibFile::read(void* buffer, std::int32_t count)
{
    if (_handle == nullptr)
        return;
    // The sign test must come first: gzread answers -1 on failure, which would equal a count of -1
    // and pass as success.
    if (count < 0 || gzread(_handle, buffer, static_cast<unsigned>(count)) != count)
        _error = true;
}

void zlibFile::write(const void* buffer, std::int32_t count)
{
    if (_handle == nullptr)
        return;
    if (count < 0 || gzwrite(_handle, buffer, static_cast<unsigned>(count)) != count)
        _error = true;
}

// --- File -----------------------------------------------------------------

File::File(bool compressed) : m_impl(compressed ? static_cast<File_impl*>(new zlibFile) : new stdFile) {}

File::~File()
{
    m_impl->close();
    delete m_impl;
}

bool File::open(const char* name, const char* directory, const char* mode)
{
    // The back end's open overwrites its handle, so an open one would leak. That open also clears
    // the error flag, so a failure of this close must be asked for by calling close and failed
    // beforehand.
    m_impl->close();
    const MyString path = MyString::join_path(directory, name);
    return m_impl->open(path.c_str(), mode);
}

void File::close()
{
    m_impl->close();
}

bool File::failed() const
{
    // The flag outlives close, so a writer can close first and then learn whether the last
    // buffered bytes got out.
    return m_impl->failed();
}

std::int64_t File::getSize()
{
    return m_impl->getSize();
}

void File::seek(std::int32_t offset)
{
    m_impl->seek(offset);
}

void File::read(void* buffer, std::int32_t count)
{
    m_impl->read(buffer, count);
}

void File::write(const void* buffer, std::int32_t count)
{
    m_impl->write(buffer, count);
}

std::uint8_t File::readByte()
{
    std::uint8_t value = 0;
    m_impl->read(&value, 1);
    return value;
}

std::uint16_t File::readWordLE()
{
    // Separate statements fix the order of the two reads, which operands of one expression would
    // not: bytes 0x34, 0x12 give 0x1234.
    const unsigned first = readByte();
    const unsigned second = readByte();
    return static_cast<std::uint16_t>(first + second * 256);
}

std::uint32_t File::readLongLE()
{
    const std::uint32_t first = readWordLE();
    const std::uint32_t second = readWordLE();
    // The unsigned factor keeps the product out of signed overflow when the upper word is 0x8000
    // or more.
    return first + second * 65536u;
}

std::uint16_t File::readWordBE()
{
    const unsigned first = readByte();
    const unsigned second = readByte();
    return static_cast<std::uint16_t>(first * 256 + second);
}

std::uint32_t File::readLongBE()
{
    const std::uint32_t first = readWordBE();
    const std::uint32_t second = readWordBE();
    return first * 65536u + second;
}

void File::writeByte(std::uint8_t value)
{
    m_impl->write(&value, 1);
}

void File::writeWordBE(std::uint16_t value)
{
    writeByte(static_cast<std::uint8_t>(value >> 8));
    writeByte(static_cast<std::uint8_t>(value & 0xFF));
}

void File::writeLongBE(std::uint32_t value)
{
    // Upper half first: 0x12345678 goes out as 0x12, 0x34, 0x56, 0x78. A failed byte does not stop
    // the later ones, but the flag stays set.
    writeWordBE(static_cast<std::uint16_t>(value >> 16));
    writeWordBE(static_cast<std::uint16_t>(value & 0xFFFF));
}
