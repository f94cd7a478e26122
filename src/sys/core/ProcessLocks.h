// Process-wide pieces shared by the call stack, tracing and timing: the output
// lock and the calling thread's serial. Internal to the runtime library.
#ifndef QB_SYS_CORE_PROCESSLOCKS_H
#define QB_SYS_CORE_PROCESSLOCKS_H

#include "sys/core/ThreadSafe.h"

// Held while one diagnostic line is written, so that lines of concurrent
// threads do not interleave. Taken before the registry lock, never after.
ThreadSafe& output_lock();

// A per-thread identity that is never given to another thread.
unsigned long current_thread_serial();

#endif
