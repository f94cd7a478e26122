// TracedCall: one traced method's call, as a local object. Made first thing in
// the method, it enters the method on the object's call stack; when the method
// returns, by whichever return, its destructor leaves it. A method left by an
// error keeps its entry, as the call-stack rule wants: the entry gives the
// error report its location and its "Custom Stacktrace", and handle_error
// removes it.
//
//     void PrmIo::close()
//     {
//         const TracedCall traced(*this, "close", __FILE__, __LINE__);
//         ...
//     }
//
// Threads: a call is entered and left on the thread that makes it, the only
// one that touches that thread's call stack. Making and leaving a call
// allocate nothing once the stack has grown to the call's depth, unless the
// debug level asks for trace lines or call timing.
#ifndef QB_SYS_CORE_TRACEDCALL_H
#define QB_SYS_CORE_TRACEDCALL_H

#include <exception>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "sys/core/Abortable.h"

// Inline, so that a traced method keeps the call's state in registers: the
// module player makes five traced calls per tick. The thread's record is
// looked up once, as the call is made, and kept: it holds the call stack and
// where the exception count is, so that leaving looks nothing up. Reading a
// thread-local variable is a call into the runtime on Windows (MinGW-w64's GCC
// emulates them), and the four reads a call made took a fifth of the module
// engine's time there.
class TracedCall {
public:
    // Enters function (a literal, the method's name as the call stack shows
    // it) of object at the given source file and line.
    TracedCall(Abortable& object, const char* function, const char* file, int line)
        : m_object(object), m_record(Abortable::thread_record()), m_exceptions_at_entry(exceptions_in_flight(m_record)),
          m_depth(object.enter(m_record.stack, function, file, line))
    {
    }
    // Leaves the call unless an error is leaving the method. Never raises.
    ~TracedCall()
    {
        if (exceptions_in_flight(m_record) == m_exceptions_at_entry)
            m_object.leave_call(m_record.stack, m_depth);
    }
    TracedCall(const TracedCall&) = delete;
    TracedCall& operator=(const TracedCall&) = delete;

private:
#if defined(__GLIBCXX__)
    // The exceptions in flight on this thread, as std::uncaught_exceptions()
    // counts them, without its cost: that is a call into the C++ runtime,
    // which finds its per-thread record through a thread-local lookup of its
    // own (the dynamic loader's on Linux), twice per traced call (7 % of the
    // module player's time). The record is the one the Itanium C++ ABI
    // describes (the caught exceptions, then the count), which the runtime
    // keeps at one address for the thread's life, so the thread record keeps
    // where its count is.
    struct ExceptionGlobals {
        void* caught_exceptions;
        unsigned int uncaught_exceptions;
    };

    static int exceptions_in_flight(Abortable::ThreadRecord& record)
    {
        if (record.uncaught_exceptions == nullptr)
            record.uncaught_exceptions =
                &reinterpret_cast<const ExceptionGlobals*>(abi::__cxa_get_globals())->uncaught_exceptions;
        return static_cast<int>(*record.uncaught_exceptions);
    }
#else
    static int exceptions_in_flight(Abortable::ThreadRecord&)
    {
        return std::uncaught_exceptions();
    }
#endif

    Abortable& m_object;
    // The calling thread's record: its call stack and its exception count.
    Abortable::ThreadRecord& m_record;
    // std::uncaught_exceptions() when the call was made. An exception leaving
    // the method is one more; a count compared with zero would also keep the
    // entry of a method that a destructor calls while another error unwinds,
    // and that returns normally.
    int m_exceptions_at_entry;
    // The call stack's depth with this call's entry on top.
    int m_depth;
};

#endif
