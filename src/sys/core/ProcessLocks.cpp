// The process-wide output lock and thread serials. Callable from any thread:
// the serial counter is atomic.
#include "sys/core/ProcessLocks.h"

#include <atomic>

ThreadSafe& output_lock()
{
    static ThreadSafe lock;
    return lock;
}

unsigned long current_thread_serial()
{
    static std::atomic<unsigned long> next_serial{1};
    thread_local unsigned long serial = next_serial++;
    return serial;
}
