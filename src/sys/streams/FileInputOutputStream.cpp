// FileInputOutputStream: descriptor transfers, and the process-wide registry
// of descriptor locks (its own mutex, never held with a descriptor lock).
// A shared stream's transfers and close run under the descriptor's lock.
#include "sys/streams/FileInputOutputStream.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "sys/core/Assertion.h"
#include "sys/core/SystemCalls.h"

namespace {

// One lock per descriptor number, kept for the whole run: a number that is
// closed and opened again gets the same lock. m_count holds the number of
// locks.
struct DescriptorLocks : ThreadSafe {
    // Entries are never erased, so the references descriptor_lock hands out, and the m_lock
    // pointers made from them, stay valid while the registry exists.
    std::map<int, std::unique_ptr<ThreadSafe>> locks;
};

}  // namespace

ThreadSafe& FileInputOutputStream::descriptor_lock(int descriptor)
{
    static DescriptorLocks registry;
    // Lookup and insertion run under one hold; otherwise two threads asking for the same new
    // descriptor could both miss it, and the assertion after emplace would fail for the second.
    std::lock_guard<ThreadSafe> hold(registry);
    auto found = registry.locks.find(descriptor);
    if (found != registry.locks.end())
        return *found->second;
    auto success = registry.locks.emplace(descriptor, std::make_unique<ThreadSafe>());
    QB_ASSERT(success.second);
    registry.m_count = static_cast<int>(registry.locks.size());
    return *success.first->second;
}

FileInputOutputStream::FileInputOutputStream(const MyString& file_name, const StreamProperties& properties, bool shared)
    : StreamProperties(properties), m_descriptor(-1), m_ok(false), m_shared(shared), m_last_position(0), m_lock(nullptr)
{
    set_name(file_name);
    m_descriptor = open_read_write_descriptor(file_name);
    // Descriptor 0 counts as open; only a negative value means that there is none, and m_lock then
    // stays null even for a shared stream.
    m_ok = m_descriptor >= 0;
    if (m_ok && m_shared)
        m_lock = &descriptor_lock(m_descriptor);
}

FileInputOutputStream::~FileInputOutputStream()
{
    if (m_descriptor < 0)
        return;
    // The lock taken is the one of the descriptor being closed.
    ThreadSafe* held = m_lock;
    // Held across the close, so that the descriptor is not closed between the seek and the
    // transfer of another shared stream using the same number.
    if (held != nullptr)
        held->lock();
    close_descriptor(m_descriptor);
    m_descriptor = -1;
    m_ok = false;
    if (held != nullptr)
        held->unlock();
}

void FileInputOutputStream::lock()
{
    if (m_lock != nullptr)
        m_lock->lock();
}

void FileInputOutputStream::unlock()
{
    if (m_lock != nullptr)
        m_lock->unlock();
}

long long FileInputOutputStream::tell()
{
    if (m_descriptor < 0)
        return -1;
    // A move of 0 from the current position changes nothing and returns where the descriptor
    // stands.
    return seek_descriptor(m_descriptor, 0, SEEK_CUR);
}

bool FileInputOutputStream::seek(long long offset, int origin)
{
    const int from = whence(origin);
    if (m_descriptor < 0)
        return false;
    return seek_descriptor(m_descriptor, offset, from) >= 0;
}

bool FileInputOutputStream::position_at(long long offset)
{
    // Only -1 skips the seek. Offset 0 is a real position and goes back to the start of the file.
    return offset == -1 || seek(offset, 0);
}

void FileInputOutputStream::write_at(const void* buffer, int length, long long offset)
{
    if (m_descriptor < 0)
        return;
    lock();
    // This result stands for an empty write: with length 0 and offset 100 the position still moves
    // to 100, and the stream is ok.
    m_ok = length == 0;
    if (!position_at(offset)) {
        m_ok = false;
    } else if (length > 0) {
        // Taken after positioning, so the difference below covers the write alone: 20 bytes at
        // offset 100 give 100 before and 120 after, and any other distance is not ok.
        const long long before = tell();
        m_ok = write_descriptor(m_descriptor, buffer, length) == length;
        if (m_ok) {
            const long long after = tell();
            m_last_position = static_cast<int>(after);
            m_ok = after - before == length;
        }
    }
    unlock();
}

void FileInputOutputStream::read_at(void* buffer, int length, long long offset)
{
    if (m_descriptor < 0)
        return;
    lock();
    if (!position_at(offset))
        m_ok = false;
    else
        m_ok = length < 1 || read_descriptor(m_descriptor, buffer, length) == length;
    unlock();
}

void FileInputOutputStream::write_converted(const void* buffer, int length, long long offset)
{
    // A length of 0 or 1 holds no element to swap, and a negative one must not reach swapped_copy,
    // which asserts against it.
    if (!needs_swap() || length <= 1) {
        write_at(buffer, length, offset);
        return;
    }
    char* copy = swapped_copy(buffer, length);
    write_at(copy, length, offset);
    // swapped_copy allocates with new[] and leaves the release to its caller.
    delete[] copy;
}

void FileInputOutputStream::read_converted(void* buffer, int length, long long offset)
{
    read_at(buffer, length, offset);
    // Swapped in place, whole elements only: of 10 bytes in 4-byte elements the last 2 stay as
    // read.
    if (needs_swap())
        swap_bytes(buffer, length);
}
