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

#include "sys/core/Abortable.h"

class TracedCall {
public:
    // Enters function (a literal, the method's name as the call stack shows
    // it) of object at the given source file and line.
    TracedCall(Abortable& object, const char* function, const char* file, int line);
    // Leaves the call unless an error is leaving the method. Never raises.
    ~TracedCall();
    TracedCall(const TracedCall&) = delete;
    TracedCall& operator=(const TracedCall&) = delete;

private:
    Abortable& m_object;
    // std::uncaught_exceptions() when the call was made. An exception leaving
    // the method is one more; a count compared with zero would also keep the
    // entry of a method that a destructor calls while another error unwinds,
    // and that returns normally.
    int m_exceptions_at_entry;
    // The call stack's depth with this call's entry on top.
    int m_depth;
};

#endif
