// The assertion facility: the failure report and the end of the process.
// Any thread; writes without the output lock (the failing thread may hold it).
#include "sys/core/Assertion.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "sys/core/Abortable.h"
#include "sys/core/SystemCalls.h"

void assertion_failed(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: failed assertion `%s`", file, line, expression);
    MyString loop;
    if (environment_variable("USE_ASSERT_LOOP", loop)) {
        std::fputs(" (looping forever)\n", stderr);
        std::fflush(stderr);
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    std::fputs("\n", stderr);
    std::fflush(stderr);
    const MyString trace = Abortable::stack_trace();
    std::fputs(trace.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // _Exit, not exit: other threads (timer, audio) may still be running and
    // must not meet process-wide objects that exit() has already destroyed.
    std::_Exit(1);
}
