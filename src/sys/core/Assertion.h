// The assertion facility: a broken invariant prints where it broke and ends the
// process. Callable from any thread; writes without the output lock, because
// the process is about to end and the lock may be held by the failing thread.
#ifndef QB_SYS_CORE_ASSERTION_H
#define QB_SYS_CORE_ASSERTION_H

// Prints "file:line: failed assertion `expression`" on stderr; then either spins
// for ever (USE_ASSERT_LOOP set, for attaching a debugger) or prints the
// calling thread's "Custom Stacktrace" on stdout and ends with status 1.
[[noreturn]] void assertion_failed(const char* expression, const char* file, int line);

#define QB_ASSERT(condition) ((condition) ? static_cast<void>(0) : assertion_failed(#condition, __FILE__, __LINE__))

#endif
