// Helpers of the stream tests: catching framework errors with a clean call
// stack, and the death-test pattern of an assertion text.
#ifndef QB_TESTS_STREAMS_STREAMSTESTSUPPORT_H
#define QB_TESTS_STREAMS_STREAMSTESTSUPPORT_H

#include <functional>
#include <string>

#include "sys/core/Abortable.h"
#include "sys/core/MyString.h"

// What a caught Cause said: its message and the method it was raised in.
struct Raised {
    bool raised = false;
    std::string message;
    std::string function;
    std::string what;
};

// Runs an operation inside a traced call, as a handler would, and unwinds the
// stack to itself after an error (the methods left by the exception keep
// their entries otherwise).
class ErrorCatcher : public Abortable {
public:
    ErrorCatcher() : Abortable("catcher") {}
    const MyString& class_name() const override
    {
        static const MyString name("ErrorCatcher");
        return name;
    }

    Raised run(const std::function<void()>& operation)
    {
        Raised result;
        enter("run", __FILE__, __LINE__);
        try {
            operation();
        } catch (const Abortable::Cause& cause) {
            unwind_stack();
            result.raised = true;
            result.message = cause.m_message.c_str();
            result.function = cause.m_function;
            result.what = cause.what();
        }
        leave(__FILE__, __LINE__);
        return result;
    }
};

inline Raised raised_by(const std::function<void()>& operation)
{
    ErrorCatcher catcher;
    return catcher.run(operation);
}

// The death-test pattern matching "failed assertion `expression`" literally.
inline std::string assertion_pattern(const std::string& expression)
{
    std::string pattern = "failed assertion .";
    for (char c : expression) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + ".";
}

#endif
