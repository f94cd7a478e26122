// MainClass and the program entry's helpers: the end of the process while a
// refresh tick is held up, and the standard descriptors made safe at start.
// Each case runs in a child of its own (death tests): it ends the process or
// changes its descriptors.
#include "MainClass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "screens/GameContext.h"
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
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        _exit(4);
    MainClass program;
    program.openWindow();
    program._context = new HeldScreen;
    program._context->attach(program._screen);
    program.startRefreshTimer();
    while (!g_tickHeld)
        SDL_Delay(1);
    program.endProcess(0);
}

TEST(MainClassDeath, EndDoesNotWaitForEverForAHeldTick)
{
    EXPECT_EXIT(endWhileATickIsHeld(), testing::ExitedWithCode(0), "");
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
