// Helpers of the stream tests: running an operation inside a traced caller
// and catching what it raises, and the death-test pattern of an assertion text.
#ifndef QB_TESTS_STREAMS_STREAMSTESTSUPPORT_H
#define QB_TESTS_STREAMS_STREAMSTESTSUPPORT_H

#include <functional>
#include <string>

#include "support/RaisedCause.h"
#include "sys/core/Abortable.h"
#include "sys/core/MyString.h"

// Runs an operation inside a traced call, as a handler would, so that an
// error raised outside the stream's own traced methods is located in "run".
class ErrorCatcher : public Abortable {
public:
    ErrorCatcher() : Abortable("catcher") {}
    const MyString& class_name() const override
    {
        static const MyString name("ErrorCatcher");
        return name;
    }

    RaisedCause run(const std::function<void()>& operation)
    {
        enter("run", __FILE__, __LINE__);
        const RaisedCause result = catch_cause(operation);
        leave(__FILE__, __LINE__);
        return result;
    }
};

inline RaisedCause raised_by(const std::function<void()>& operation)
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
