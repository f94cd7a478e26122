// TracedCall: entering on construction, leaving on a normal return. Runs on
// the thread of the traced method; no lock.
#include "sys/core/TracedCall.h"

#include <exception>

TracedCall::TracedCall(Abortable& object, const char* function, const char* file, int line)
    : m_object(object), m_exceptions_at_entry(std::uncaught_exceptions())
{
    object.enter(function, file, line);
    m_depth = Abortable::thread_record().stack.depth();
}

TracedCall::~TracedCall()
{
    if (std::uncaught_exceptions() == m_exceptions_at_entry)
        m_object.leave_call(m_depth);
}
