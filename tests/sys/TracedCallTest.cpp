// TracedCall: a traced method is left by whichever return it takes; one left
// by an error keeps its entry until handle_error; the exit lines and the debug
// level handed back across objects; and the cases in which the guard has
// nothing left to leave.
#include "sys/core/TracedCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Probes.h"
#include "support/OutputCapture.h"

namespace {

using namespace probes;

const char* const kFile = "tests/sys/TracedCallTest.cpp";

// An object whose methods are traced by the guard.
class Guarded : public Abortable {
public:
    explicit Guarded(const MyString& name) : Abortable(name) {}

    const MyString& class_name() const override
    {
        static const MyString name("Guarded");
        return name;
    }

    // The traced call `function` (a literal) around body.
    void run(const char* function, const std::function<void()>& body)
    {
        const TracedCall traced(*this, function, kFile, 10);
        body();
    }

    // One return before the loop, one inside it, one after it.
    int find(const std::vector<int>& values, int wanted)
    {
        const TracedCall traced(*this, "find", kFile, 20);
        if (values.empty())
            return -2;
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] == wanted)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// The enter or exit line of a call traced at level 0x10000 or above.
std::string line(const std::string& location, const char* what, const char* level)
{
    return prefix() + location + ": " + what + " (tl=" + level + ")\n";
}

class TracedCallTest : public EmptyCallStackTest {};

TEST_F(TracedCallTest, NormalReturnLeavesTheEntryItMade)
{
    Guarded object("object");
    object.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    OutputCapture out(stdout);
    int depth = 0;
    Abortable::EntryPoint inside;
    object.run("work", [&] {
        depth = call_stack().depth();
        inside = call_stack().innermost();
    });
    EXPECT_EQ(1, depth);
    EXPECT_EQ(&object, inside.m_object);
    EXPECT_STREQ("work", inside.m_function);
    EXPECT_EQ(kFile, inside.m_file);
    EXPECT_EQ(10, inside.m_line);
    EXPECT_TRUE(call_stack().empty());
    EXPECT_EQ(line("object(Guarded)::work", "enter", "0x10000") + line("object(Guarded)::work", "exit", "0x10000"),
              out.text());
}

TEST_F(TracedCallTest, EveryReturnLeavesOnlyItsOwnEntry)
{
    struct Row {
        const char* name;
        std::vector<int> values;
        int expected;
    };
    Probe caller("caller");
    caller.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    caller.enter("outer", kFile, 1);
    Guarded object("object");
    for (const Row& row :
         {Row{"before_the_loop", {}, -2}, Row{"inside_the_loop", {4, 5, 6}, 1}, Row{"after_the_loop", {4, 6}, -1}}) {
        OutputCapture out(stdout);
        EXPECT_EQ(row.expected, object.find(row.values, 5)) << row.name;
        ASSERT_EQ(1, call_stack().depth()) << row.name;
        EXPECT_EQ(&caller, call_stack().innermost().m_object) << row.name;
        EXPECT_EQ(line("object(Guarded)::find", "enter", "0x10000") + line("object(Guarded)::find", "exit", "0x10000"),
                  out.text())
            << row.name;
    }
    caller.leave(kFile, 2);
}

// Caught inside the method, an error does not keep the method's entry: the
// return after it leaves the call as any return does.
TEST_F(TracedCallTest, ErrorCaughtInsideThenNormalReturn)
{
    Guarded object("object");
    Mixer mixer("mixer");
    object.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    OutputCapture out(stdout);
    OutputCapture err(stderr);
    object.run("recover", [&] {
        try {
            object.raise_error("own error");
        } catch (const Abortable::Cause&) {
        }
        try {
            mixer.fail("play", 3, "no device");
        } catch (const Abortable::Cause& cause) {
            object.handle_error(cause, false);
        }
        EXPECT_EQ(1, call_stack().depth()) << "the mixer's entry is unwound, the method's is not";
    });
    EXPECT_TRUE(call_stack().empty());
    EXPECT_EQ(prefix() + "** Error: mixer(Mixer)::play: no device\n" + prefix()
                  + "** Error: object(Guarded)::recover: no device\n",
              err.text());
    EXPECT_EQ(line("object(Guarded)::recover", "enter", "0x10000") + line("mixer(Mixer)::play", "enter", "0x10000")
                  + line("object(Guarded)::recover", "exit", "0x10000"),
              out.text());
}

// An error leaving the methods keeps their entries, with no exit line, for
// the report and its stack trace; handle_error then removes them.
TEST_F(TracedCallTest, ErrorLeavingTheMethodKeepsItsEntry)
{
    Probe catcher("catcher");
    Guarded object("object");
    catcher.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    catcher.enter("main", kFile, 1);
    OutputCapture out(stdout);
    OutputCapture err(stderr);
    try {
        object.run("load", [&] { object.run("parse", [&] { object.raise_error("bad header"); }); });
        ADD_FAILURE() << "no Cause raised";
    } catch (const Abortable::Cause& cause) {
        EXPECT_STREQ("\nCustom Stacktrace:\n\n"
                     "object(Guarded)::parse (called from: TracedCallTest.cpp entrypoint: 10)\n"
                     "object(Guarded)::load (called from: TracedCallTest.cpp entrypoint: 10)\n"
                     "catcher(Probe)::main (called from: TracedCallTest.cpp entrypoint: 1)\n",
                     Abortable::stack_trace().c_str());
        catcher.handle_error(cause, false);
    }
    ASSERT_EQ(1, call_stack().depth());
    EXPECT_EQ(&catcher, call_stack().innermost().m_object);
    EXPECT_EQ(prefix() + "** Error: object(Guarded)::parse: bad header\n" + prefix()
                  + "** Error: catcher(Probe)::main: bad header\n",
              err.text());
    EXPECT_EQ(line("object(Guarded)::load", "enter", "0x10000") + line("object(Guarded)::parse", "enter", "0x10000"),
              out.text());
    catcher.leave(kFile, 2);
}

// The callee's object takes over its caller's level for the call, whatever
// level it had of its own.
TEST_F(TracedCallTest, NestedCallsOfTwoObjectsAtDifferentLevels)
{
    Guarded player("player");
    Guarded mixer("mixer");
    player.set_debug_level(Abortable::DEBUG_TRACE_CALLS | 1);
    mixer.set_debug_level(Abortable::DEBUG_NO_WARNINGS);
    OutputCapture out(stdout);
    int mixer_level = 0;
    player.run("play", [&] {
        mixer.run("mix", [&] {
            mixer_level = mixer.debug_level();
            mixer.trace("mixing");
        });
    });
    EXPECT_EQ(0x10001, mixer_level);
    EXPECT_TRUE(call_stack().empty());
    EXPECT_EQ(line("player(Guarded)::play", "enter", "0x10001") + line("mixer(Guarded)::mix", "enter", "0x10001")
                  + prefix() + "mixer(Guarded)::mix: mixing\n" + line("mixer(Guarded)::mix", "exit", "0x10001")
                  + line("player(Guarded)::play", "exit", "0x10001"),
              out.text());
}

// A level raised inside a callee holds for the rest of the caller's call (the
// callee's leave hands it to the caller's entry); the caller's own leave hands
// back the caller's object's level.
TEST_F(TracedCallTest, LeaveHandsTheLevelBackToTheCaller)
{
    Probe root("root");
    Guarded player("player");
    Guarded mixer("mixer");
    Guarded later("later");
    root.set_debug_level(Abortable::DEBUG_TRACE_CALLS | 1);
    root.enter("main", kFile, 1);
    OutputCapture out(stdout);
    int after_mix = 0;
    player.run("play", [&] {
        mixer.run("mix", [&] { mixer.set_debug_level(Abortable::DEBUG_TRACE_CALLS | 2); });
        after_mix = call_stack().innermost().m_debug_level;
        later.run("after", [] {});
    });
    EXPECT_EQ(0x10002, after_mix);
    EXPECT_EQ(0x10002, later.debug_level());
    EXPECT_EQ(0x10001, player.debug_level());
    EXPECT_EQ(0x10001, call_stack().innermost().m_debug_level) << "root's entry";
    EXPECT_EQ(line("player(Guarded)::play", "enter", "0x10001") + line("mixer(Guarded)::mix", "enter", "0x10001")
                  + line("mixer(Guarded)::set_debug_level", "enter", "0x10001")
                  + line("mixer(Guarded)::set_debug_level", "exit", "0x10002")
                  + line("mixer(Guarded)::mix", "exit", "0x10002") + line("later(Guarded)::after", "enter", "0x10002")
                  + line("later(Guarded)::after", "exit", "0x10002") + line("player(Guarded)::play", "exit", "0x10001"),
              out.text());
    root.leave(kFile, 2);
}

// A handle_error of an object further out, or of one not on the stack,
// removes the method's entry while it runs: on its return the guard leaves
// nothing, neither a caller's entry nor an empty stack's error.
TEST_F(TracedCallTest, EntryUnwoundDuringTheCallLeavesNothingMore)
{
    struct Row {
        const char* name;
        bool handled_by_the_caller;
        int depth_after;
    };
    for (const Row& row : {Row{"caller_further_out", true, 1}, Row{"object_not_on_the_stack", false, 0}}) {
        Probe caller("caller");
        Probe outside("outside");
        Guarded object("object");
        caller.enter("main", kFile, 1);
        OutputCapture err(stderr);
        object.run("work", [&] {
            try {
                object.raise_error("lost");
            } catch (const Abortable::Cause& cause) {
                (row.handled_by_the_caller ? caller : outside).handle_error(cause, false);
            }
        });
        ASSERT_EQ(row.depth_after, call_stack().depth()) << row.name;
        if (row.depth_after == 1) {
            EXPECT_EQ(&caller, call_stack().innermost().m_object) << row.name;
            caller.leave(kFile, 2);
        }
    }
}

// Called from a destructor while another exception unwinds, a method that
// returns normally is left: the guard counts the exceptions under way at its
// entry rather than asking whether there is one.
TEST_F(TracedCallTest, CallDuringAnotherErrorsUnwindingIsLeft)
{
    struct CallsWhenDestroyed {
        Guarded& object;
        ~CallsWhenDestroyed()
        {
            object.run("clean_up", [] {});
        }
    };
    Guarded object("object");
    object.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    OutputCapture out(stdout);
    try {
        const CallsWhenDestroyed clean_up{object};
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(call_stack().empty());
    EXPECT_EQ(
        line("object(Guarded)::clean_up", "enter", "0x10000") + line("object(Guarded)::clean_up", "exit", "0x10000"),
        out.text());
}

}  // namespace
