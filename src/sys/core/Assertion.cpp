// The assertion facility: the failure report and the end of the process.
// Any thread; writes without the output lock (the failing thread may hold it).
#include "sys/core/Assertion.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "sys/core/Abortable.h"

void assertion_failed(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: failed assertion `%s`", file, line, expression);
    if (std::getenv("USE_ASSERT_LOOP") != nullptr) {
        std::fputs(" (looping forever)\n", stderr);
        std::fflush(stderr);
        for (;;)
            pause();
    }
    std::fputs("\n", stderr);
    std::fflush(stderr);
    const MyString trace = Abortable::stack_trace();
    std::fputs(trace.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // _exit, not exit: other threads (timer, audio) may still be running and
    // must not meet process-wide objects that exit() has already destroyed.
    _exit(1);
}
