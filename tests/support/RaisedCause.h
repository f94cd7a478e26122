// RaisedCause: catches the Abortable::Cause an action raises and keeps its
// texts, and EXPECT_CAUSE, which checks that a statement raises a Cause at an
// exact location with an exact message.
//
// Threads: any; only the calling thread's call stack is touched. No gtest
// assertion is made by catch_cause itself, so death-test children may use it.
#ifndef QB_TESTS_RAISEDCAUSE_H
#define QB_TESTS_RAISEDCAUSE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sys/core/Abortable.h"

// What an action raised: nothing, or a Cause and its texts.
struct RaisedCause {
    bool raised = false;
    Abortable::Cause cause{Abortable::EntryPoint(), ""};
    std::string location;  // "object(Class)::method: "
    std::string message;
    std::string function;
    std::string what;      // location followed by message
    int entries_left = 0;  // call-stack entries the raise left behind, since dropped
};

// Runs action and catches the Cause it raises. The traced methods it left
// keep their call-stack entries (only handle_error unwinds); they are counted
// and dropped here, so the calling thread's stack is as deep afterwards as
// before.
RaisedCause catch_cause(const std::function<void()>& action);

// Expects statement to raise a Cause whose location text and message are
// exactly the ones given; failures point at the test's line.
#define EXPECT_CAUSE(statement, expected_location, expected_message)                      \
    do {                                                                                  \
        const RaisedCause qb_raised = catch_cause([&] { statement; });                    \
        if (qb_raised.raised) {                                                           \
            EXPECT_EQ(expected_location, qb_raised.location) << "raised by: " #statement; \
            EXPECT_EQ(expected_message, qb_raised.message) << "raised by: " #statement;   \
        } else {                                                                          \
            ADD_FAILURE() << "no Cause raised by: " #statement;                           \
        }                                                                                 \
    } while (false)

#endif
