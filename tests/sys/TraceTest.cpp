// Tracing: trace lines, the enter/exit lines of DEBUG_TRACE_CALLS, the level
// operations, trace_allocation and the call timings merged across threads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Probes.h"
#include "support/OutputCapture.h"

namespace {

using namespace probes;

// Drives probes through enter, trace, level changes and leave, and compares the captured standard
// output with the exact lines expected. The debug level decides what is printed, and it travels
// between objects through the call-stack entries: enter takes it from the caller's entry, leave
// hands it back. Each test leaves the methods it enters. The timing tests read totals that the
// whole process shares, so they pick out their own class names.
class TraceTest : public EmptyCallStackTest {};

TEST_F(TraceTest, TracePrintsOnlyAboveLevelZero)
{
    Probe probe("probe");
    probe.enter("run", "t.cpp", 1);
    OutputCapture out(stdout);
    // The probe entered on an empty stack at level 0, so this text must be missing from the output
    // compared below.
    probe.trace("not shown at %d", "0");
    probe.set_debug_level(1);
    probe.trace("shown at %d", "1");
    probe.set_debug_level(-5);
    probe.trace("not shown below zero");
    EXPECT_EQ(prefix() + "probe(Probe)::run: shown at 1\n", out.text());
    probe.leave("t.cpp", 2);
}

TEST_F(TraceTest, TraceEndsTheLineOnlyWhenTheTextDoesNot)
{
    struct Row {
        const char* text;
        const char* line_end;
    };
    Probe probe("probe");
    probe.set_debug_level(1);
    probe.enter("run", "t.cpp", 1);
    // A final newline or carriage return counts as a line end and nothing is added after it. The
    // empty text has no last character and still gets its newline.
    for (const Row& row :
         {Row{"plain", "plain\n"}, Row{"own newline\n", "own newline\n"}, Row{"carriage return\r", "carriage return\r"},
          Row{"", "\n"}, Row{"\n", "\n"}, Row{"two\n\n", "two\n\n"}}) {
        // A new capture for each row, so that the text compared is that row's output alone.
        OutputCapture out(stdout);
        probe.trace(row.text);
        EXPECT_EQ(prefix() + "probe(Probe)::run: " + row.line_end, out.text()) << '[' << row.text << ']';
    }
    probe.leave("t.cpp", 2);
}

TEST_F(TraceTest, TraceCallsPrintsEnterAndExit)
{
    Probe probe("probe");
    // Set before the capture begins: set_debug_level is traced itself and would add its own exit
    // line to the expected text.
    probe.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    OutputCapture out(stdout);
    probe.enter("run", "t.cpp", 1);
    probe.leave("t.cpp", 2);
    EXPECT_EQ(
        prefix() + "probe(Probe)::run: enter (tl=0x10000)\n" + prefix() + "probe(Probe)::run: exit (tl=0x10000)\n",
        out.text());
}

// The level operations are traced methods of their own.
TEST_F(TraceTest, LevelOperationsAreTraced)
{
    Probe probe("probe");
    OutputCapture out(stdout);
    probe.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    // The bits are added to those already set: 0x10000 | 0x1000 | 1 = 0x11001.
    probe.add_debug_level(Abortable::DEBUG_TIME_CALLS | 1);
    EXPECT_EQ(0x11001, probe.debug_level());
    // Each line shows the level in force when it is printed. set_debug_level was entered at level
    // 0 and so has no enter line, only an exit line at the new level; add_debug_level is entered
    // at 0x10000 and left at 0x11001.
    EXPECT_EQ(prefix() + "probe(Probe)::set_debug_level: exit (tl=0x10000)\n" + prefix()
                  + "probe(Probe)::add_debug_level: enter (tl=0x10000)\n" + prefix()
                  + "probe(Probe)::add_debug_level: exit (tl=0x11001)\n",
              out.text());
}

TEST_F(TraceTest, CalleeTakesOverTheTracingLevelOfItsCaller)
{
    Probe caller("caller");
    Probe callee("callee");
    caller.set_debug_level(Abortable::DEBUG_TRACE_CALLS);
    OutputCapture out(stdout);
    caller.enter("outer", "t.cpp", 1);
    callee.enter("work", "t.cpp", 2);
    // The callee's own level was never set; enter copied this one from the entry of outer.
    EXPECT_EQ(Abortable::DEBUG_TRACE_CALLS, callee.debug_level());
    callee.leave("t.cpp", 3);
    caller.leave("t.cpp", 4);
    EXPECT_EQ(prefix() + "caller(Probe)::outer: enter (tl=0x10000)\n" + prefix()
                  + "callee(Probe)::work: enter (tl=0x10000)\n" + prefix() + "callee(Probe)::work: exit (tl=0x10000)\n"
                  + prefix() + "caller(Probe)::outer: exit (tl=0x10000)\n",
              out.text());
}

// A negative level prints nothing, whatever its bits; the entry is still made.
TEST_F(TraceTest, NegativeLevelPrintsNothingButStillTracks)
{
    Probe probe("probe");
    // The top bit makes the number negative while both tracing bits stay set, so a test of those
    // bits alone would print. The value is put together unsigned and then cast, as 0x80000000 does
    // not fit a positive int.
    const int negative = static_cast<int>(0x80000000u | Abortable::DEBUG_TRACE_CALLS | Abortable::DEBUG_TRACE_NEW);
    probe.set_debug_level(negative);
    OutputCapture out(stdout);
    probe.enter("run", "t.cpp", 1);
    EXPECT_EQ(1, call_stack().depth());
    // The entry carries the negative level unchanged, and with it a callee would be silent too.
    EXPECT_EQ(negative, call_stack().innermost().m_debug_level);
    probe.trace("hidden");
    probe.trace_allocation("t.cpp", 5);
    probe.leave("t.cpp", 2);
    EXPECT_TRUE(call_stack().empty());
    EXPECT_EQ("", out.text());
}

// set_debug_level(1) inside a method: on its return the method's entry has
// level 1, and a further call from it to another object traces there.
TEST_F(TraceTest, RaisedLevelReachesLaterCallees)
{
    Probe method_owner("owner");
    Probe other("other");
    OutputCapture out(stdout);
    method_owner.enter("outer", "t.cpp", 1);
    // The entry of outer still has level 0, which other takes over here, so its trace prints
    // nothing.
    other.enter("before", "t.cpp", 2);
    other.trace("not yet");
    other.leave("t.cpp", 3);
    // set_debug_level makes an entry of its own above outer; leaving that entry hands level 1 down
    // to outer, where the next enter of other finds it.
    method_owner.set_debug_level(1);
    EXPECT_EQ(1, call_stack().innermost().m_debug_level);
    other.enter("after", "t.cpp", 4);
    other.trace("now %s", "shown");
    other.leave("t.cpp", 5);
    method_owner.leave("t.cpp", 6);
    EXPECT_EQ(prefix() + "other(Probe)::after: now shown\n", out.text());
}

TEST_F(TraceTest, TraceAllocation)
{
    Probe probe("probe");
    probe.enter("load", "t.cpp", 1);
    OutputCapture out(stdout);
    probe.set_debug_level(1);
    probe.trace_allocation("src/gfx/ImageFrame.cpp", 77);
    probe.set_debug_level(0x2001);
    probe.trace_allocation("src/gfx/ImageFrame.cpp", 78);
    probe.set_debug_level(Abortable::DEBUG_TRACE_NEW);
    probe.trace_allocation("src/gfx/ImageFrame.cpp", 79);
    EXPECT_EQ(prefix() + "probe(Probe)::load: new: src/gfx/ImageFrame.cpp line 78\n" + prefix()
                  + "probe(Probe)::load: new: src/gfx/ImageFrame.cpp line 79\n",
              out.text());
    probe.leave("t.cpp", 2);
}

// --- call timing ---------------------------------------------------------------
//
// The timing registry is process-wide: each test times a class of its own and
// looks only at that class's keys. Setting the timing bit through
// set_debug_level also records set_debug_level itself (its timer never ran).

// The totals of one class, in the order total_call_timings gives them,
// leaving out set_debug_level.
std::vector<Abortable::CallTiming> timings_of(const char* class_name)
{
    std::vector<Abortable::CallTiming> found;
    for (const Abortable::CallTiming& timing : Abortable::total_call_timings()) {
        // function_name is a plain C string, so it is wrapped in std::string to compare characters
        // and not addresses.
        if (timing.class_name == class_name && std::string(timing.function_name) != "set_debug_level")
            found.push_back(timing);
    }
    return found;
}

// Makes one call of function on probe, with the sleep between enter and leave so that it counts as
// the call's time. The timing bit must be set on the probe beforehand, since a timer starts only
// at enter.
void timed_call(NamedProbe& probe, const char* function, int sleep_ms)
{
    probe.enter(function, "t.cpp", 1);
    if (sleep_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
    probe.leave("t.cpp", 2);
}

TEST_F(TraceTest, TimedCallsOfOneMethodShareOneEntry)
{
    NamedProbe probe("TimedOnce", "probe");
    probe.set_debug_level(Abortable::DEBUG_TIME_CALLS);
    timed_call(probe, "run", 20);
    timed_call(probe, "run", 20);
    const std::vector<Abortable::CallTiming> timings = timings_of("TimedOnce");
    ASSERT_EQ(1u, timings.size());
    EXPECT_STREQ("run", timings[0].function_name);
    EXPECT_STREQ("TimedOnce::run", timings[0].text().c_str());
    EXPECT_EQ(2u, timings[0].timer.count);
    // Two sleeps of 20 ms, each of which may measure as 19 in whole milliseconds: 2 * 19 = 38.
    EXPECT_GE(timings[0].timer.wall, 38u);
    EXPECT_LT(timings[0].timer.wall, 10000u);
}

TEST_F(TraceTest, UntimedCallsLeaveNoEntry)
{
    NamedProbe probe("NeverTimed", "probe");
    // A level above zero without the timing bit: the call runs as usual, but no key may appear for
    // this class.
    probe.set_debug_level(1);
    timed_call(probe, "run", 0);
    EXPECT_TRUE(timings_of("NeverTimed").empty());
}

TEST_F(TraceTest, TimingsOfThreadsAreMergedPerKey)
{
    // Each run makes a probe of its own, yet all have the same class name, so their calls fall
    // under the same two keys.
    auto calls = [] {
        NamedProbe probe("TimedThreads", "probe");
        probe.set_debug_level(Abortable::DEBUG_TIME_CALLS);
        timed_call(probe, "run", 10);
        timed_call(probe, "run", 10);
        timed_call(probe, "stop", 0);
    };
    std::thread first(calls);
    std::thread second(calls);
    // Both threads have ended before the totals are read, so their timings must outlive them.
    first.join();
    second.join();
    // The third run, on the test's own thread: run is then called 3 * 2 = 6 times and stop 3
    // times.
    calls();
    const std::vector<Abortable::CallTiming> timings = timings_of("TimedThreads");
    ASSERT_EQ(2u, timings.size());
    EXPECT_STREQ("stop", timings[0].function_name) << "fewer milliseconds first";
    EXPECT_EQ(3u, timings[0].timer.count);
    EXPECT_STREQ("run", timings[1].function_name);
    EXPECT_EQ(6u, timings[1].timer.count);
    EXPECT_GE(timings[1].timer.wall, 57u);
}

// Ascending by accumulated milliseconds, whatever the key order.
TEST_F(TraceTest, TotalsAreOrderedByMilliseconds)
{
    NamedProbe probe("TimedOrder", "probe");
    probe.set_debug_level(Abortable::DEBUG_TIME_CALLS);
    // The slowest call comes first both in time and by name, so neither call order nor key order
    // could pass for the expected order b_fast, c_middle, a_slow.
    timed_call(probe, "a_slow", 60);
    timed_call(probe, "b_fast", 0);
    timed_call(probe, "c_middle", 25);
    const std::vector<Abortable::CallTiming> timings = timings_of("TimedOrder");
    ASSERT_EQ(3u, timings.size());
    EXPECT_STREQ("b_fast", timings[0].function_name);
    EXPECT_STREQ("c_middle", timings[1].function_name);
    EXPECT_STREQ("a_slow", timings[2].function_name);
}

// Calls whose timer never started (the timing bit was set during the call)
// are recorded with 0 ms and no count; with equal milliseconds the entries
// keep their key order, class names compared byte-wise first.
TEST_F(TraceTest, EqualMillisecondsKeepKeyOrder)
{
    NamedProbe lower("TimedZeroz", "lower");
    NamedProbe upper("TimedZeroZ", "upper");
    for (NamedProbe* probe : {&lower, &upper}) {
        probe->enter("run", "t.cpp", 1);
        // The bit arrives after enter, so no timer is running, but leave sees it and records the
        // call. add_debug_level was itself entered without the bit and is recorded in the same
        // way.
        probe->add_debug_level(Abortable::DEBUG_TIME_CALLS);
        probe->leave("t.cpp", 2);
    }
    std::vector<std::string> order;
    // The totals are read directly here because the order across two classes matters, which
    // timings_of cannot show.
    for (const Abortable::CallTiming& timing : Abortable::total_call_timings()) {
        const std::string name = timing.text().c_str();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test that accepts both classes.
        if (name.rfind("TimedZero", 0) == 0) {
            order.push_back(name);
            EXPECT_EQ(0u, timing.timer.wall) << name;
            EXPECT_EQ(0u, timing.timer.count) << name;
        }
    }
    // All four have 0 ms, so the keys decide: 'Z' (0x5A) sorts before 'z' (0x7A) although the
    // lower probe ran first, and within a class the function names are in order.
    EXPECT_EQ((std::vector<std::string>{"TimedZeroZ::add_debug_level", "TimedZeroZ::run", "TimedZeroz::add_debug_level",
                                        "TimedZeroz::run"}),
              order);
}

}  // namespace
