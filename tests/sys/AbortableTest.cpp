// Abortable: class names, the per-thread call stack and its entries, the flow
// of the debug level, raising, warnings, handle_error with and without
// propagation, unwinding, the stack trace, thread numbers and the prefix.
#include "sys/core/Abortable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "Probes.h"
#include "support/OutputCapture.h"
#include "support/RaisedCause.h"

namespace {

using namespace probes;

class CallStackTest : public EmptyCallStackTest {};

// The Cause that body raises. Raising, and handling an error with
// propagation, leave the call stack as they found it.
Abortable::Cause caught(const std::function<void()>& body)
{
    const RaisedCause raised = catch_cause(body);
    EXPECT_TRUE(raised.raised) << "no Cause raised";
    EXPECT_EQ(0, raised.entries_left) << "entries left on the call stack";
    return raised.cause;
}

TEST(AbortableClassName, DefinedOrInherited)
{
    const Probe probe("p");
    const QuietProbe quiet("q");
    const Mixer mixer("mixer");
    EXPECT_STREQ("Probe", probe.class_name().c_str());
    EXPECT_STREQ("Probe", quiet.class_name().c_str());
    EXPECT_STREQ("Mixer", mixer.class_name().c_str());
    EXPECT_EQ(&probe.class_name(), &quiet.class_name()) << "one static string, no copy per call";
}

TEST(Abortable, ConstructionKeepsNameAndStartsAtLevelZero)
{
    const Probe probe("named");
    EXPECT_STREQ("named", probe.name().c_str());
    EXPECT_EQ(0, probe.debug_level());
    const Probe unnamed("");
    EXPECT_STREQ("", unnamed.name().c_str());
}

TEST_F(CallStackTest, EnterPushesAnEntryAndLeavePopsIt)
{
    Probe probe("probe");
    const char* const function = "startAudio";
    const char* const file = "src/audio/Mixer.cpp";
    probe.enter(function, file, 12);
    ASSERT_EQ(1, call_stack().depth());
    const Abortable::EntryPoint& entry = call_stack().innermost();
    EXPECT_EQ(&probe, entry.m_object);
    EXPECT_EQ(function, entry.m_function);
    EXPECT_EQ(file, entry.m_file);
    EXPECT_STREQ("Probe", entry.m_class_name.c_str());
    EXPECT_STREQ("probe", entry.m_object_name.c_str());
    EXPECT_EQ(12, entry.m_line);
    EXPECT_EQ(0, entry.m_debug_level);
    EXPECT_EQ(0u, entry.m_timer.wall);
    EXPECT_EQ(0u, entry.m_timer.ticks);
    EXPECT_EQ(0u, entry.m_timer.count);
    EXPECT_STREQ("", entry.what());

    Mixer mixer("mixer");
    mixer.enter("play", "src/audio/Mixer.cpp", 40);
    EXPECT_EQ(2, call_stack().depth());
    EXPECT_STREQ("play", call_stack().innermost().m_function);
    EXPECT_STREQ("startAudio", call_stack().at(1).m_function);
    mixer.leave("src/audio/Mixer.cpp", 41);
    probe.leave(file, 13);
    EXPECT_TRUE(call_stack().empty());
}

TEST_F(CallStackTest, EntryCopiesEveryMember)
{
    Probe probe("probe");
    probe.enter("run", "a.cpp", 3);
    const Abortable::EntryPoint copy = call_stack().innermost();
    probe.leave("a.cpp", 4);
    EXPECT_EQ(&probe, copy.m_object);
    EXPECT_STREQ("run", copy.m_function);
    EXPECT_STREQ("a.cpp", copy.m_file);
    EXPECT_STREQ("Probe", copy.m_class_name.c_str());
    EXPECT_STREQ("probe", copy.m_object_name.c_str());
    EXPECT_EQ(3, copy.m_line);
}

TEST_F(CallStackTest, SetNameFillsAnEmptyInnermostName)
{
    Probe late("");
    late.enter("open", "a.cpp", 1);
    late.set_name("late");
    EXPECT_STREQ("late", late.name().c_str());
    EXPECT_STREQ("late", call_stack().innermost().m_object_name.c_str());
    EXPECT_CAUSE(late.raise_error("x"), "late(Probe)::open: ", "x");

    Probe named("named");
    named.enter("open", "a.cpp", 2);
    named.set_name("renamed");
    EXPECT_STREQ("renamed", named.name().c_str());
    EXPECT_STREQ("named", call_stack().innermost().m_object_name.c_str()) << "a given name is kept";
    named.leave("a.cpp", 3);
    late.leave("a.cpp", 4);

    Probe outside("");
    outside.set_name("outside");  // empty stack: only the object changes
    EXPECT_STREQ("outside", outside.name().c_str());
}

TEST_F(CallStackTest, LocationText)
{
    Abortable::EntryPoint entry;
    entry.m_object_name = "mixer";
    entry.m_class_name = "Mixer";
    entry.m_function = "play";
    EXPECT_STREQ("mixer(Mixer)::play: ", entry.location_text().c_str());
    entry.m_object_name = "";
    EXPECT_STREQ("(Mixer)::play: ", entry.location_text().c_str());
    entry.m_function = "?";
    EXPECT_STREQ("(Mixer): ", entry.location_text().c_str());
    entry.m_function = "?anything";
    EXPECT_STREQ("(Mixer): ", entry.location_text().c_str()) << "only the first character is looked at";
    const Abortable::EntryPoint fallback_like;
    EXPECT_STREQ("?(?): ", fallback_like.location_text().c_str());
}

// The callee takes over its caller's level on entry; on return the caller's
// entry takes over the level its callee ended with, so a raised level holds
// for the rest of the caller's call, until a method whose object still has the
// old level returns.
TEST_F(CallStackTest, DebugLevelFlowsDownAndBackUp)
{
    Probe root("root");
    Probe a("a");
    Probe b("b");
    Probe c("c");
    Probe d("d");
    root.enter("main", "t.cpp", 1);
    a.enter("outer", "t.cpp", 2);
    b.enter("inner", "t.cpp", 3);
    b.set_debug_level(5);
    EXPECT_EQ(5, b.debug_level());
    EXPECT_EQ(5, call_stack().innermost().m_debug_level) << "set_debug_level hands its level to its caller";
    c.enter("deep", "t.cpp", 4);
    EXPECT_EQ(5, c.debug_level());
    c.leave("t.cpp", 5);
    b.leave("t.cpp", 6);
    EXPECT_EQ(5, call_stack().innermost().m_debug_level) << "a's entry";
    d.enter("work", "t.cpp", 7);
    EXPECT_EQ(5, d.debug_level()) << "the rest of a's call runs at the raised level";
    d.leave("t.cpp", 8);
    EXPECT_EQ(0, a.debug_level()) << "a itself was never re-entered";
    a.leave("t.cpp", 9);
    EXPECT_EQ(0, call_stack().innermost().m_debug_level) << "a's leave hands back a's own level";
    root.leave("t.cpp", 10);
}

TEST_F(CallStackTest, EnterWithAnEmptyStackKeepsTheObjectsLevel)
{
    Probe probe("probe");
    probe.set_debug_level(3);
    probe.add_debug_level(0x100);
    EXPECT_EQ(0x103, probe.debug_level());
    probe.enter("run", "t.cpp", 1);
    EXPECT_EQ(0x103, call_stack().innermost().m_debug_level);
    probe.leave("t.cpp", 2);
    EXPECT_EQ(0x103, probe.debug_level());
}

TEST_F(CallStackTest, RaiseErrorThrowsACauseAtTheInnermostEntry)
{
    Probe probe("probe");
    Mixer mixer("mixer");
    probe.enter("run", "t.cpp", 1);
    mixer.enter("play", "src/audio/Mixer.cpp", 77);
    const Abortable::Cause cause = caught([&] { mixer.raise_error("Cannot open file %q, %s", "a.mod", "gone"); });
    EXPECT_STREQ("Cannot open file \"a.mod\", gone", cause.m_message.c_str());
    EXPECT_STREQ("mixer(Mixer)::play: Cannot open file \"a.mod\", gone", cause.what());
    EXPECT_STREQ("mixer(Mixer)::play: Cannot open file \"a.mod\", gone", cause.m_what.c_str());
    EXPECT_STREQ("mixer(Mixer)::play: ", cause.location_text().c_str());
    EXPECT_EQ(&mixer, cause.m_object);
    EXPECT_STREQ("play", cause.m_function);
    EXPECT_STREQ("src/audio/Mixer.cpp", cause.m_file);
    EXPECT_EQ(77, cause.m_line);
    EXPECT_EQ(2, call_stack().depth()) << "raising does not touch the stack";

    // Raised from another object, the Cause still names the innermost entry.
    EXPECT_CAUSE(probe.raise_error("x"), "mixer(Mixer)::play: ", "x");
}

TEST_F(CallStackTest, CauseIsAStandardException)
{
    Probe probe("");
    probe.enter("run", "t.cpp", 1);
    try {
        probe.raise_error("plain %d", MyString(3));
        FAIL() << "raise_error returned";
    } catch (const std::exception& failure) {
        EXPECT_STREQ("(Probe)::run: plain 3", failure.what());
    }
}

TEST_F(CallStackTest, LeaveOnAnEmptyStackRaises)
{
    Probe probe("probe");
    const Abortable::Cause cause = caught([&] { probe.leave("src/sys/Thing.cpp", 12); });
    EXPECT_STREQ("empty stack at line 12, file \"src/sys/Thing.cpp\"", cause.m_message.c_str());
    EXPECT_TRUE(call_stack().empty());
}

TEST_F(CallStackTest, WarningLine)
{
    Probe probe("probe");
    probe.enter("run", "t.cpp", 1);
    OutputCapture err(stderr);
    probe.warning("careful with %q, %d left", "x", MyString(3));
    EXPECT_EQ(prefix() + "** Warning: probe(Probe)::run: careful with \"x\", 3 left\n", err.text());
    EXPECT_EQ(1, call_stack().depth());
    probe.leave("t.cpp", 2);
}

TEST_F(CallStackTest, WarningSilencedByTheNoWarningsBit)
{
    for (int level : {Abortable::DEBUG_NO_WARNINGS, Abortable::DEBUG_NO_WARNINGS | 1,
                      Abortable::DEBUG_NO_WARNINGS | Abortable::DEBUG_TRACE_CALLS}) {
        Probe probe("probe");
        OutputCapture out(stdout);
        probe.set_debug_level(level);
        OutputCapture err(stderr);
        probe.warning("never shown");
        EXPECT_EQ("", err.text()) << "level " << level;
    }
}

// An error raised in a method of the catching object itself: one line, and
// nothing unwound, because the innermost entry already is the catcher's (even
// though it belongs to a deeper method than the catching one).
TEST_F(CallStackTest, HandleErrorOfOwnMethodPrintsOneLine)
{
    Probe probe("probe");
    probe.enter("outer", "t.cpp", 1);
    OutputCapture err(stderr);
    try {
        probe.fail("inner", 5, "bad thing");
    } catch (const Abortable::Cause& cause) {
        probe.handle_error(cause, false);
    }
    EXPECT_EQ(prefix() + "** Error: probe(Probe)::inner: bad thing\n", err.text());
    EXPECT_EQ(2, call_stack().depth());
    EXPECT_STREQ("inner", call_stack().innermost().m_function);
}

// An error raised in another object's method: the second line names the
// catching method, whose entry is innermost again.
TEST_F(CallStackTest, HandleErrorOfAnotherObjectPrintsTwoLines)
{
    Probe catcher("catcher");
    Probe worker("worker");
    Mixer mixer("mixer");
    catcher.enter("outer", "t.cpp", 1);
    OutputCapture err(stderr);
    try {
        worker.enter("work", "t.cpp", 2);
        mixer.fail("play", 3, "no device");
    } catch (const Abortable::Cause& cause) {
        catcher.handle_error(cause, false);
    }
    EXPECT_EQ(prefix() + "** Error: mixer(Mixer)::play: no device\n" + prefix()
                  + "** Error: catcher(Probe)::outer: no device\n",
              err.text());
    ASSERT_EQ(1, call_stack().depth());
    EXPECT_STREQ("outer", call_stack().innermost().m_function);
    catcher.leave("t.cpp", 9);
    EXPECT_TRUE(call_stack().empty());
}

// The main routine: nothing of its own on the stack, everything unwound, the
// second line carries the fallback location.
TEST_F(CallStackTest, HandleErrorWithNothingOfTheCatcherOnTheStack)
{
    Probe program("program");
    Probe worker("worker");
    OutputCapture err(stderr);
    try {
        worker.fail("work", 1, "broken");
    } catch (const Abortable::Cause& cause) {
        program.handle_error(cause, false);
    }
    EXPECT_TRUE(call_stack().empty());
    EXPECT_EQ(prefix() + "** Error: worker(Probe)::work: broken\n" + prefix()
                  + "** Error: " + program.current_entry_point().location_text().c_str() + "broken\n",
              err.text());
}

// Texts quoted in errors, warnings and trace lines, and object names (which
// may come from file names), reach the terminal escaped; the program's own
// format text does not change, and a message raised again is not escaped
// twice.
TEST_F(CallStackTest, QuotedTextsAreShownEscaped)
{
    Probe catcher("catcher");
    Probe named("frames\033[2J");
    const MyString hostile = "a\\b\033]2;X\007\r";
    const std::string shown = "a\\b\\x1b]2;X\\x07\\r";
    {
        OutputCapture err(stderr);
        named.call("run", 1, [&] { named.warning("reading %q\n\tgoes on", hostile); });
        EXPECT_EQ(prefix() + "** Warning: frames\\x1b[2J(Probe)::run: reading \"" + shown + "\"\n\tgoes on\n",
                  err.text());
    }
    {
        OutputCapture out(stdout);
        named.set_debug_level(1);
        named.call("run", 2, [&] { named.trace("read %s", hostile); });
        named.set_debug_level(0);
        EXPECT_EQ(prefix() + "frames\\x1b[2J(Probe)::run: read " + shown + "\n", out.text());
    }
    catcher.enter("outer", "t.cpp", 1);
    OutputCapture err(stderr);
    const Abortable::Cause again = caught([&] {
        try {
            named.enter("load", "t.cpp", 2);
            named.raise_error("cannot load %q", hostile);
        } catch (const Abortable::Cause& cause) {
            EXPECT_EQ("cannot load \"" + shown + "\"", std::string(cause.m_message.c_str()));
            catcher.handle_error(cause, true);
        }
    });
    EXPECT_EQ("cannot load \"" + shown + "\"", std::string(again.m_message.c_str())) << "escaped once";
    EXPECT_EQ(prefix() + "** Error: frames\\x1b[2J(Probe)::load: cannot load \"" + shown + "\"\n", err.text());
    catcher.leave("t.cpp", 3);
}

// Every report counts, from any thread and with or without propagation, so
// that a process ends with a failure status after an error it survived; a
// warning does not count.
TEST_F(CallStackTest, HandleErrorCountsEveryReport)
{
    Probe catcher("catcher");
    Probe worker("worker");
    OutputCapture err(stderr);
    const int before = Abortable::errors_reported();
    worker.warning("only a warning");
    EXPECT_EQ(before, Abortable::errors_reported());
    try {
        worker.fail("work", 1, "broken");
    } catch (const Abortable::Cause& cause) {
        catcher.handle_error(cause, false);
    }
    EXPECT_EQ(before + 1, Abortable::errors_reported());
    std::thread other([&] {
        Probe player("player");
        try {
            player.fail("tick", 2, "no note");
        } catch (const Abortable::Cause& cause) {
            player.handle_error(cause, false);
        }
    });
    other.join();
    EXPECT_EQ(before + 2, Abortable::errors_reported()) << "reported on another thread";
    caught([&] {
        try {
            worker.fail("work", 3, "again");
        } catch (const Abortable::Cause& cause) {
            catcher.handle_error(cause, true);
        }
    });
    EXPECT_EQ(before + 3, Abortable::errors_reported()) << "reported, then raised again";
}

// The error the catcher raises again when it handles, with propagation, the
// worker's "bad input".
Abortable::Cause propagated(Probe& catcher, Probe& worker)
{
    return caught([&] {
        try {
            worker.fail("work", 2, "bad input");
        } catch (const Abortable::Cause& cause) {
            catcher.handle_error(cause, true);
        }
    });
}

TEST_F(CallStackTest, HandleErrorWithPropagationRaisesFromTheCatcher)
{
    Probe catcher("catcher");
    Probe worker("worker");
    catcher.enter("outer", "t.cpp", 1);
    OutputCapture err(stderr);
    const Abortable::Cause again = propagated(catcher, worker);
    EXPECT_EQ(prefix() + "** Error: worker(Probe)::work: bad input\n", err.text()) << "reported once";
    EXPECT_STREQ("catcher(Probe)::outer: bad input", again.what());
    EXPECT_EQ(&catcher, again.m_object);
    EXPECT_EQ(1, call_stack().depth());
}

TEST_F(CallStackTest, HandleErrorWithPropagationSummarizes)
{
    Probe catcher("catcher", true);
    Probe worker("worker");
    catcher.enter("outer", "t.cpp", 1);
    OutputCapture err(stderr);
    const Abortable::Cause again = propagated(catcher, worker);
    EXPECT_STREQ("Ended with error(s)", again.m_message.c_str());
    EXPECT_STREQ("catcher(Probe)::outer: Ended with error(s)", again.what());
    EXPECT_EQ(prefix() + "** Error: worker(Probe)::work: bad input\n", err.text());
}

// The caught message is read as a format once more when it is raised again.
TEST_F(CallStackTest, PropagatedMessageIsFormattedAgain)
{
    struct Row {
        const char* format;
        const char* first_message;
        const char* propagated;
    };
    for (const Row& row : {Row{"50%% done", "50% done", "50 done"}, Row{"100%%", "100%", "100%"},
                           Row{"%%s of %q", "%s of \"x\"", " of \"x\""}, Row{"%%Q%%", "%Q%", "\"\"%"}}) {
        Probe catcher("catcher");
        Probe worker("worker");
        catcher.enter("outer", "t.cpp", 1);
        OutputCapture err(stderr);
        const Abortable::Cause again = caught([&] {
            try {
                worker.enter("work", "t.cpp", 2);
                worker.raise_error(row.format, "x");
            } catch (const Abortable::Cause& cause) {
                EXPECT_STREQ(row.first_message, cause.m_message.c_str());
                catcher.handle_error(cause, true);
            }
        });
        EXPECT_STREQ(row.propagated, again.m_message.c_str()) << row.format;
        EXPECT_EQ(prefix() + "** Error: worker(Probe)::work: " + row.first_message + "\n", err.text());
        catcher.leave("t.cpp", 3);
    }
}

TEST_F(CallStackTest, UnwindStack)
{
    Probe a("a");
    Probe b("b");
    EXPECT_FALSE(a.unwind_stack()) << "empty stack";
    a.enter("one", "t.cpp", 1);
    b.enter("two", "t.cpp", 2);
    b.enter("three", "t.cpp", 3);
    EXPECT_FALSE(b.unwind_stack()) << "innermost is b's already";
    EXPECT_EQ(3, call_stack().depth());
    EXPECT_TRUE(a.unwind_stack());
    ASSERT_EQ(1, call_stack().depth());
    EXPECT_STREQ("one", call_stack().innermost().m_function);
    EXPECT_TRUE(b.unwind_stack()) << "b is not on the stack: everything goes";
    EXPECT_TRUE(call_stack().empty());
}

TEST_F(CallStackTest, StackTraceText)
{
    EXPECT_STREQ("\nCustom Stacktrace:\n\nNone available", Abortable::stack_trace().c_str());
    Probe game("game");
    Mixer mixer("");
    Probe windows("win");
    game.enter("run", "plain.cpp", 7);
    mixer.enter("read<list<MyString> >", "src/audio/Mixer.cpp", 120);
    windows.enter("open", "C:\\game\\src\\Window.cc", 3);
    EXPECT_STREQ("\nCustom Stacktrace:\n\n"
                 "win(Probe)::open (called from: Window.cc entrypoint: 3)\n"
                 "(Mixer)::read<list<MyString> > (called from: Mixer.cpp entrypoint: 120)\n"
                 "game(Probe)::run (called from: plain.cpp entrypoint: 7)\n",
                 Abortable::stack_trace().c_str());
}

TEST_F(CallStackTest, IsInCallStackOnTheCallingThreadOnly)
{
    Mixer mixer("music");
    Probe probe("probe");
    EXPECT_FALSE(Abortable::is_in_call_stack("Mixer", true));
    mixer.enter("play", "t.cpp", 1);
    probe.enter("run", "t.cpp", 2);
    EXPECT_TRUE(Abortable::is_in_call_stack("Mixer", true));
    EXPECT_TRUE(Abortable::is_in_call_stack("music", false));
    EXPECT_FALSE(Abortable::is_in_call_stack("Mixer", false)) << "no object is named Mixer";
    EXPECT_FALSE(Abortable::is_in_call_stack("music", true)) << "no class is named music";
    EXPECT_TRUE(Abortable::is_in_call_stack("Probe", true));

    bool seen_elsewhere_by_class = true;
    bool seen_elsewhere_by_name = true;
    std::thread other([&] {
        seen_elsewhere_by_class = Abortable::is_in_call_stack("Mixer", true);
        seen_elsewhere_by_name = Abortable::is_in_call_stack("music", false);
    });
    other.join();
    EXPECT_FALSE(seen_elsewhere_by_class);
    EXPECT_FALSE(seen_elsewhere_by_name);

    probe.leave("t.cpp", 3);
    mixer.leave("t.cpp", 4);
    EXPECT_FALSE(Abortable::is_in_call_stack("Mixer", true));
}

// One object traced from two threads at once (the module player is entered on
// the audio thread while the main thread calls it): each thread keeps its own
// entries, and entering writes nothing shared while the level stays the same
// (under the thread sanitizer a write there is a reported race).
TEST_F(CallStackTest, OneObjectTracedOnTwoThreadsAtOnce)
{
    Mixer shared("shared");
    auto calls = [&shared] {
        Probe caller("caller");
        caller.enter("run", "t.cpp", 1);
        for (int i = 0; i < 2000; ++i) {
            shared.enter("mix", "t.cpp", 2);
            if (call_stack().depth() != 2 || call_stack().innermost().m_object != &shared)
                ADD_FAILURE() << "another thread's entry";
            shared.leave("t.cpp", 3);
        }
        caller.leave("t.cpp", 4);
    };
    std::thread first(calls);
    std::thread second(calls);
    first.join();
    second.join();
    EXPECT_EQ(0, shared.debug_level());
    EXPECT_TRUE(call_stack().empty());
}

TEST(Abortable, SystemErrorText)
{
    errno = ENOENT;
    EXPECT_STREQ("No such file or directory", Abortable::system_error_text().c_str());
    errno = EISDIR;
    EXPECT_STREQ("Is a directory", Abortable::system_error_text().c_str());
}

// --- process-wide state: each in a fresh child process ------------------------
//
// The thread registry and the fallback entry are made once per process, so the
// cases that depend on "the first" run in a death-test child (re-executed, so
// nothing of this process carries over) and report a mismatch on stderr.

[[noreturn]] void finish(const std::string& problems)
{
    std::fputs(problems.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

void expect_text(std::string& problems, const std::string& what, const std::string& expected, const std::string& actual)
{
    if (expected != actual)
        problems += what + ": expected [" + expected + "] got [" + actual + "]\n";
}

// The fallback entry comes from the first object that asked for the current
// entry, whoever raises later.
void fallback_entry_of_the_first_caller()
{
    std::string problems;
    Probe first("first");
    Probe other("other");
    const Abortable::EntryPoint& fallback = first.current_entry_point();
    expect_text(problems, "function", "?", fallback.m_function);
    expect_text(problems, "file", "?", fallback.m_file);
    expect_text(problems, "class", "Probe", fallback.m_class_name.c_str());
    expect_text(problems, "name", "first", fallback.m_object_name.c_str());
    if (fallback.m_object != &first || fallback.m_line != 0 || fallback.m_debug_level != 0
        || fallback.m_timer.count != 0)
        problems += "fallback members\n";
    expect_text(problems, "what", "first(Probe): boom 1",
                catch_cause([&] { other.raise_error("boom %d", MyString(1)); }).what);
    Mixer mixer("mixer");
    if (&mixer.current_entry_point() != &fallback)
        problems += "a second fallback entry was made\n";
    finish(problems);
}

TEST(AbortableFallbackDeathTest, ComesFromTheFirstCaller)
{
    EXPECT_EXIT(fallback_entry_of_the_first_caller(), testing::ExitedWithCode(0), "");
}

// Made on the first call whatever the state of the stack: here from an object
// inside a traced method, and still used once that method has returned.
void fallback_made_while_the_stack_was_not_empty()
{
    std::string problems;
    Mixer mixer("speaker");
    mixer.enter("play", "t.cpp", 1);
    expect_text(problems, "innermost while traced",
                "speaker(Mixer)::play: ", mixer.current_entry_point().location_text().c_str());
    mixer.leave("t.cpp", 2);
    Probe late("late");
    expect_text(problems, "what", "speaker(Mixer): empty stack at line 3, file \"t.cpp\"",
                catch_cause([&] { late.leave("t.cpp", 3); }).what);
    finish(problems);
}

TEST(AbortableFallbackDeathTest, MadeWhateverTheStateOfTheStack)
{
    EXPECT_EXIT(fallback_made_while_the_stack_was_not_empty(), testing::ExitedWithCode(0), "");
}

// Thread numbers start at 10 with the first thread to make a record, which is
// made on first use; the prefix appears once a second thread has a record, and
// then on every line of every thread.
void thread_numbers_and_prefix()
{
    std::string problems;
    Probe probe("probe");
    probe.set_debug_level(1);
    if (Abortable::thread_record().number != 10)
        problems += "first thread is not 10\n";
    {
        OutputCapture err(stderr);
        OutputCapture out(stdout);
        probe.warning("alone");
        probe.trace("alone");
        expect_text(problems, "single-thread warning", "** Warning: probe(Probe): alone\n", err.text());
        expect_text(problems, "single-thread trace", "probe(Probe): alone\n", out.text());
    }

    std::thread idle([] {});  // never uses the framework: no record, no number
    idle.join();

    int second_number = 0;
    std::string second_lines;
    {
        OutputCapture err(stderr);
        std::thread second([&] {
            Probe worker("worker");
            worker.enter("work", "t.cpp", 1);
            second_number = Abortable::thread_record().number;
            worker.warning("from the second");
            worker.leave("t.cpp", 2);
        });
        second.join();
        second_lines = err.text();
    }
    if (second_number != 11)
        problems += "second thread is " + std::to_string(second_number) + "\n";
    expect_text(problems, "second thread warning", "11: ** Warning: worker(Probe)::work: from the second\n",
                second_lines);

    {
        OutputCapture err(stderr);
        OutputCapture out(stdout);
        probe.enter("run", "t.cpp", 3);
        probe.warning("now numbered");
        probe.trace("traced");
        try {
            probe.raise_error("failed");
        } catch (const Abortable::Cause& cause) {
            Probe outside("outside");
            outside.handle_error(cause, false);
        }
        expect_text(problems, "first thread lines",
                    "10: ** Warning: probe(Probe)::run: now numbered\n"
                    "10: ** Error: probe(Probe)::run: failed\n"
                    "10: ** Error: probe(Probe): failed\n",
                    err.text());
        expect_text(problems, "first thread trace", "10: probe(Probe)::run: traced\n", out.text());
    }

    int third_number = 0;
    std::thread third([&] { third_number = Abortable::thread_record().number; });
    third.join();
    if (third_number != 12)
        problems += "third thread is " + std::to_string(third_number) + "\n";
    if (Abortable::thread_record().number != 10)
        problems += "first thread changed its number\n";
    finish(problems);
}

TEST(AbortableThreadsDeathTest, NumbersFromTenAndPrefixOnceTwoThreadsTraced)
{
    EXPECT_EXIT(thread_numbers_and_prefix(), testing::ExitedWithCode(0), "");
}

// Entering a traced method on a null object is an assertion, not a crash. The
// call through the null pointer is the very fault being shown, so the
// sanitizer's own check of it is left out of this one function.
__attribute__((no_sanitize("undefined"))) void enter_on_null()
{
    Probe* volatile none = nullptr;  // volatile: a null the compiler cannot see
    Probe* const object = none;
    object->enter("run", "t.cpp", 1);
}

TEST(AbortableDeathTest, EnterOnANullObjectIsAnAssertion)
{
    EXPECT_EXIT(enter_on_null(), testing::ExitedWithCode(1),
                "^src/sys/core/Abortable\\.cpp:[0-9]+: failed assertion `this != 0`\n$");
}

}  // namespace
