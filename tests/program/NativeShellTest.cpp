// The native shell: its end in every phase of the intro, with every thread it
// has started running (the refresh timer, the decoding worker, the signal
// watcher, the audio), and while a refresh tick is held up; the termination
// signals; the standard descriptors made safe at start. Each case runs in a
// child of its own (death tests): it ends the process, blocks signals or
// changes its descriptors. In the sanitizer builds a report ends the child
// with another status.
#include "NativeShell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "screens/GameContext.h"
#include "screens/IntroFixtures.h"
#include "support/CaseName.h"

namespace {

// A screen whose first refresh does not return: it stands for a tick held by
// a file that never delivers. It gives up after HOLD_SECONDS with status 3,
// so a test of an end that waits for it fails instead of hanging.
constexpr int HOLD_SECONDS = 10;
std::atomic<bool> g_tickHeld(false);

class HeldScreen : public GameContext {
public:
    GameContext* refresh(int) override
    {
        g_tickHeld = true;
        sleep(HOLD_SECONDS);
        std::fputs("the end waited for the held tick\n", stderr);
        _exit(3);
    }
    void start() override {}
};

void endWhileATickIsHeld()
{
    TempDir dir;
    fixtures::writeDataSet(dir);
    fixtures::InDirectory inData(dir.path());
    NativeShell shell;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        _exit(4);
    shell._program.startIntro(false);
    delete shell._program._context;
    shell._program._context = new HeldScreen;
    shell._program._context->attach(shell._program._screen);
    shell.startRefreshTimer();
    while (!g_tickHeld)
        SDL_Delay(1);
    shell.endProcess();
}

TEST(NativeShellDeath, EndDoesNotWaitForEverForAHeldTick)
{
    EXPECT_EXIT(endWhileATickIsHeld(), testing::ExitedWithCode(0), "");
}

// The fixture's intro: the text screen hands over in tick 451, the get-ready
// screen in tick 731, the transition plays from tick 737 to 743.
struct Phase {
    const char* name;
    int ticks;  // driven back to back before the timer takes over
};

// Plays the intro in this process as the program does, the first ticks back
// to back on this thread, then on the layer's timer; a SIGTERM then ends it
// through the signal watcher and the event loop.
void endBySignalAfter(int ticks)
{
    TempDir dir;
    fixtures::writeDataSet(dir);  // no music: the player only warns
    fixtures::InDirectory inData(dir.path());
    NativeShell shell;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    shell.startSignalWatcher();
    if (!shell.startMultimedia())
        _exit(4);
    shell._program.startIntro(true);
    for (int tick = 1; tick <= ticks; ++tick)
        shell._program.tick(MainClass::REFRESH_PERIOD_MS);
    shell.startRefreshTimer();
    kill(getpid(), SIGTERM);
    shell.runEventLoop();
}

class NativeShellEnds : public testing::TestWithParam<Phase> {};

TEST_P(NativeShellEnds, EndsWithStatusZeroWhateverRuns)
{
    EXPECT_EXIT(endBySignalAfter(GetParam().ticks), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Phases, NativeShellEnds,
                         testing::Values(Phase{"at_start_up_while_the_items_decode", 0},
                                         Phase{"on_the_text_screen", 10}, Phase{"while_the_stars_decode", 451},
                                         Phase{"while_the_transition_plays", 738}, Phase{"on_the_looping_stars", 760}),
                         CaseName());

// A signal that comes before the layer's event queue exists is not lost: the
// start-up takes it once the layer has started, and the end is the orderly
// one. Its exit handlers run (this one gives status 7), which the watcher's
// last resort would skip.
void signalBeforeTheLayerStarts()
{
    TempDir dir;
    fixtures::writeDataSet(dir);
    fixtures::InDirectory inData(dir.path());
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    NativeShell shell;
    std::atexit([] { _exit(7); });
    kill(getpid(), SIGTERM);  // pending: the shell has blocked it
    shell.run();
}

TEST(NativeShellDeath, ASignalBeforeTheLayerStartsEndsInOrder)
{
    EXPECT_EXIT(signalBeforeTheLayerStarts(), testing::ExitedWithCode(7), "");
}

// The main thread held where no quit event reaches it (in a display
// connection that never answers, at start-up): a termination signal still
// ends the process, within NativeShell::SIGNAL_END_MS, with the status the
// end calls for. The held thread gives up after HOLD_SECONDS with status 3.
void signalWhileTheMainThreadIsHeld(bool errorFirst)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    NativeShell shell;
    shell.startSignalWatcher();
    if (!shell.startMultimedia())
        _exit(4);
    if (errorFirst)
        shell._program.reportError(Abortable::Cause(shell._program.current_entry_point(), "reported before"));
    kill(getpid(), SIGTERM);
    sleep(HOLD_SECONDS);
    _exit(3);
}

TEST(NativeShellDeath, ASignalEndsTheProcessWhileTheMainThreadIsHeld)
{
    EXPECT_EXIT(signalWhileTheMainThreadIsHeld(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(signalWhileTheMainThreadIsHeld(true), testing::ExitedWithCode(1), "reported before");
}

// Each termination signal is taken by the watcher, on its thread, and the
// watcher ends when stopped; a hang-up is left alone when the process was
// started with it ignored.
void countSignals(bool hangupIgnored)
{
    if (hangupIgnored)
        signal(SIGHUP, SIG_IGN);
    std::atomic<int> received(0);
    TerminationSignals signals;
    if (!signals.start([&] { ++received; }))
        _exit(4);
    kill(getpid(), SIGINT);
    kill(getpid(), SIGTERM);
    if (!hangupIgnored)
        kill(getpid(), SIGHUP);
    const int expected = hangupIgnored ? 2 : 3;
    for (int waited = 0; received < expected && waited < 10000; ++waited)
        usleep(1000);
    if (hangupIgnored)
        kill(getpid(), SIGHUP);  // ignored: nothing happens
    signals.stop();
    _exit(received == expected ? 0 : 10 + received);
}

TEST(TerminationSignalsDeath, EachSignalIsTakenByTheWatcher)
{
    EXPECT_EXIT(countSignals(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(countSignals(true), testing::ExitedWithCode(0), "");
}

// Without a callback the watcher records the signal it took, for a program
// that polls between its steps (the headless tools).
void recordSignal(int sent)
{
    TerminationSignals signals;
    if (!signals.start() || signals.lastSignal() != 0)
        _exit(4);
    kill(getpid(), sent);
    for (int waited = 0; signals.lastSignal() == 0 && waited < 10000; ++waited)
        usleep(1000);
    signals.stop();
    _exit(signals.lastSignal() == sent ? 0 : 5);
}

TEST(TerminationSignalsDeath, WithoutACallbackTheSignalIsRecorded)
{
    for (int sent : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_EXIT(recordSignal(sent), testing::ExitedWithCode(0), "") << "signal " << sent;
}

// The device and inode of what a descriptor is open on; {-1, -1} when closed.
std::pair<long, long> openedOn(int descriptor)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        return {-1, -1};
    return {static_cast<long>(status.st_dev), static_cast<long>(status.st_ino)};
}

struct StreamsCase {
    std::string name;
    std::vector<int> closed;
};

using case_rows::operator<<;

// Exits 0 when exactly the closed descriptors now lead to /dev/null, each
// with the direction of its stream, and the others are untouched.
void reopenAfterClosing(const std::vector<int>& closed)
{
    const std::pair<long, long> null = [] {
        struct stat status;
        stat("/dev/null", &status);
        return std::make_pair(static_cast<long>(status.st_dev), static_cast<long>(status.st_ino));
    }();
    std::pair<long, long> before[3];
    for (int d = 0; d < 3; ++d)
        before[d] = openedOn(d);
    for (int d : closed)
        close(d);
    openClosedStandardStreams();
    for (int d = 0; d < 3; ++d) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), d) != closed.end();
        if (openedOn(d) != (wasClosed ? null : before[d]))
            _exit(10 + d);
        const int mode = fcntl(d, F_GETFL) & O_ACCMODE;
        if (wasClosed && mode != (d == 0 ? O_RDONLY : O_WRONLY))
            _exit(20 + d);
    }
    _exit(0);
}

class StandardStreams : public testing::TestWithParam<StreamsCase> {};

TEST_P(StandardStreams, ClosedOnesAreOpenedOnDevNull)
{
    EXPECT_EXIT(reopenAfterClosing(GetParam().closed), testing::ExitedWithCode(0), "")
        << "10 + n: descriptor n leads elsewhere; 20 + n: descriptor n has the wrong direction";
}

INSTANTIATE_TEST_SUITE_P(Closed, StandardStreams,
                         testing::Values(StreamsCase{"none", {}}, StreamsCase{"input", {0}}, StreamsCase{"output", {1}},
                                         StreamsCase{"error", {2}}, StreamsCase{"output_and_error", {1, 2}},
                                         StreamsCase{"all_three", {0, 1, 2}}),
                         CaseName());

}  // namespace
