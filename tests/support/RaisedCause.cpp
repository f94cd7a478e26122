// RaisedCause: catching a Cause and restoring the call stack's depth.
#include "support/RaisedCause.h"

// Notes the stack depth, runs the action and pops back to that depth after a Cause. With depth 1
// before and 3 at the catch, entries_left is 2. Other exceptions pass through, with the stack left
// as it is.
RaisedCause catch_cause(const std::function<void()>& action)
{
    Abortable::CallStack& stack = Abortable::thread_record().stack;
    const int depth = stack.depth();
    RaisedCause result;
    try {
        action();
    } catch (const Abortable::Cause& cause) {
        result.entries_left = stack.depth() - depth;
        while (stack.depth() > depth)
            stack.pop();
        result.raised = true;
        result.cause = cause;
        result.location = cause.location_text().c_str();
        result.message = cause.m_message.c_str();
        result.function = cause.m_function;
        result.what = cause.what();
    }
    return result;
}
