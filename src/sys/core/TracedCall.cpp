// TracedCall: entering on construction, leaving on a normal return. Runs on
// the thread of the traced method; no lock.
#include "sys/core/TracedCall.h"

#include <exception>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

namespace {

#if defined(__GLIBCXX__)
// The exceptions in flight on this thread, as std::uncaught_exceptions()
// counts them, without its cost: that is a call into the C++ runtime, which
// finds its per-thread record through the dynamic loader's thread-local
// lookup, twice per traced call, and the module player makes five traced
// calls per tick (they took 7 % of its time). The record is the one the
// Itanium C++ ABI describes (the caught exceptions, then the count), which
// the runtime keeps at one address for the thread's life, so it is looked up
// once per thread.
struct ExceptionGlobals {
    void* caught_exceptions;
    unsigned int uncaught_exceptions;
};

thread_local const ExceptionGlobals* t_exception_globals = nullptr;

inline int uncaught_exceptions()
{
    const ExceptionGlobals* globals = t_exception_globals;
    if (globals == nullptr) {
        globals = reinterpret_cast<const ExceptionGlobals*>(abi::__cxa_get_globals());
        t_exception_globals = globals;
    }
    return static_cast<int>(globals->uncaught_exceptions);
}
#else
inline int uncaught_exceptions()
{
    return std::uncaught_exceptions();
}
#endif

}  // namespace

TracedCall::TracedCall(Abortable& object, const char* function, const char* file, int line)
    : m_object(object), m_exceptions_at_entry(uncaught_exceptions())
{
    m_depth = object.enter(function, file, line);
}

TracedCall::~TracedCall()
{
    if (uncaught_exceptions() == m_exceptions_at_entry)
        m_object.leave_call(m_depth);
}
