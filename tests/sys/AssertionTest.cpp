// The assertion facility: the failure line on stderr, the "Custom Stacktrace"
// on stdout, exit status 1; with USE_ASSERT_LOOP an endless wait instead.
#include "sys/core/Assertion.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Probes.h"
#include "support/ChildProcess.h"
#include "sys/core/MyString.h"

namespace {

using namespace probes;

// Nothing assigns this variable after its initialisation, so each test picks a condition that
// holds or fails against the value 2. The conditions also turn up as text in the expected failure
// lines, so renaming it breaks the expected messages.
int g_value = 2;

TEST(AssertionDeathTest, FailureLineOnStderrAndStatusOne)
{
    // The line number is matched as a pattern because the macro reports its own position, which
    // shifts with edits to this file. EXPECT_EXIT matches its pattern against stderr only, so the
    // stack on stdout goes unchecked here.
    EXPECT_EXIT(QB_ASSERT(g_value == 3), testing::ExitedWithCode(1),
                "^tests/sys/AssertionTest\\.cpp:[0-9]+: failed assertion `g_value == 3`\n$");
    EXPECT_EXIT(assertion_failed("mutex_init_failure", "src/sys/core/ThreadSafe.cpp", 9), testing::ExitedWithCode(1),
                "^src/sys/core/ThreadSafe\\.cpp:9: failed assertion `mutex_init_failure`\n$");
}

TEST(Assertion, HoldingConditionDoesNothing)
{
    // A failure would end the whole test process with status 1, so reaching the next line is the
    // check.
    QB_ASSERT(g_value == 2);
    SUCCEED();
}

// The two streams apart: the line on stderr, the stack on stdout.
TEST(Assertion, StackTraceGoesToStdout)
{
    // Two frames are entered and the expected trace lists the later one first: mixer, then game.
    // Each source path is cut to its last component, so src/audio/Mixer.cpp prints as Mixer.cpp.
    ChildProcess child([] {
        Probe game("game");
        Mixer mixer("mixer");
        game.enter("run", "src/MainClass.cpp", 40);
        mixer.enter("play", "src/audio/Mixer.cpp", 88);
        assertion_failed("n >= 0", "src/sys/util/MyVector.h", 31);
    });
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(child.exited());
    EXPECT_EQ(1, child.exit_status());
    EXPECT_EQ("src/sys/util/MyVector.h:31: failed assertion `n >= 0`\n", child.err());
    EXPECT_EQ("\nCustom Stacktrace:\n\n"
              "mixer(Mixer)::play (called from: Mixer.cpp entrypoint: 88)\n"
              "game(Probe)::run (called from: MainClass.cpp entrypoint: 40)\n"
              "\n",
              child.out());
}

TEST(Assertion, EmptyStackTrace)
{
    // With g_value at 2 the condition is false, and no frame was entered, so a fixed phrase takes
    // the place of the frame lines.
    ChildProcess child([] { QB_ASSERT(g_value < 0); });
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(child.exited());
    EXPECT_EQ(1, child.exit_status());
    EXPECT_EQ("\nCustom Stacktrace:\n\nNone available\n", child.out());
}

// An index error in a MyString, with USE_ASSERT_LOOP unset.
TEST(Assertion, MyStringIndexErrorEndsWithTheStackTrace)
{
    ChildProcess child([] {
        // An inherited setting would make the child loop instead of exiting with status 1.
        unsetenv("USE_ASSERT_LOOP");
        Probe reader("reader");
        reader.enter("parse", "src/sys/prm/PrmIo.cpp", 5);
        const MyString text("ab");
        // Index 2 is one past the last character of a two-character string, the smallest index
        // that breaks pos<m_size.
        static_cast<void>(text[2]);
    });
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(child.exited());
    EXPECT_EQ(1, child.exit_status());
    const std::string line = child.err();
    const std::string start = "src/sys/core/MyString.cpp:";
    const std::string end = ": failed assertion `(pos >= 0) && (pos<m_size)`\n";
    EXPECT_EQ(0u, line.find(start)) << line;
    // The line number between the two parts is left open, but at least one character must stand
    // there. The size test comes first so that the subtraction after it cannot wrap around on a
    // short line.
    EXPECT_TRUE(line.size() > start.size() + end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0)
        << line;
    EXPECT_EQ("\nCustom Stacktrace:\n\nreader(Probe)::parse (called from: PrmIo.cpp entrypoint: 5)\n\n", child.out());
}

// A failure on another thread ends the whole process with that thread's stack.
TEST(Assertion, FailureOnAnotherThreadEndsTheProcess)
{
    // Both threads enter a frame, yet only the worker's is expected in the output, which shows
    // that the stack is kept per thread.
    ChildProcess child([] {
        Probe main_side("main");
        main_side.enter("wait", "m.cpp", 1);
        std::thread worker([] {
            Probe worker_side("worker");
            worker_side.enter("work", "w.cpp", 2);
            QB_ASSERT(g_value == 0);
        });
        // The join holds this thread until the worker ends the process. Without it, destroying the
        // still joinable thread would call std::terminate and race with the expected exit.
        worker.join();
    });
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(child.exited());
    EXPECT_EQ(1, child.exit_status());
    EXPECT_EQ("\nCustom Stacktrace:\n\nworker(Probe)::work (called from: w.cpp entrypoint: 2)\n\n", child.out());
}

// With USE_ASSERT_LOOP set (to anything, even empty) the process reports the
// failure, says it loops, and stays alive for a debugger to attach.
TEST(Assertion, UseAssertLoopKeepsTheProcessAlive)
{
    ChildProcess child([] {
        setenv("USE_ASSERT_LOOP", "", 1);
        Probe probe("probe");
        probe.enter("run", "t.cpp", 1);
        assertion_failed("this != 0", "src/sys/core/Abortable.cpp", 178);
    });
    const std::string expected = "src/sys/core/Abortable.cpp:178: failed assertion `this != 0` (looping forever)\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The child is not expected to end, so its stderr is polled instead of waiting for an exit.
    // The loop stops on the full text, on a child that has ended, or after ten seconds; the check
    // below then tells which.
    while (child.err() != expected && child.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(expected, child.err());
    // The pause gives a child that wrongly goes on after its message time to exit or print a stack
    // before the next two checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(child.running()) << "the process ended";
    EXPECT_EQ("", child.out()) << "no stack trace while looping";
    // The looping child would outlive the test without this. Ending by SIGKILL also confirms that
    // it had not exited by itself.
    child.kill();
    EXPECT_TRUE(child.signalled());
    EXPECT_EQ(SIGKILL, child.term_signal());
}

}  // namespace
