// A surface that cannot be had, wherever the intro meets it: the program, as
// the desktop shell plays it, is run once to learn every surface the intro
// makes and on which thread, then once for each of them with that one
// refused (refused-surface). Refused on the main thread at start-up (the
// first screen) or in a tick (a hand-over, run then on the layer's timer
// thread), it is an error in the program's words and the status is 1; refused
// on the decoding worker, the screen reads the file itself and the intro goes
// on to the stars without an error. Never a crash (the sanitizer builds run
// every case too).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "program/ProgramRuns.h"
#include "screens/IntroFixtures.h"
#include "support/CaseName.h"

namespace {

const std::string HELPER = fixtures::buildPath("tests/program/refused-surface");

// The fixture's intro reaches the looping stars by this tick.
constexpr int kLastTick = 760;

enum class Where { startUp, tick, worker };

struct Surface {
    int number;  // counted from 1, as the gate counts
    Where where;
    int tick;  // in hand when it was made
};

// Every surface an undisturbed run makes, in order.
std::vector<Surface> surfacesMade(const std::string& dataDir)
{
    const fixtures::Run run = fixtures::runIn(dataDir, HELPER + " 0 " + std::to_string(kLastTick));
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Surface> surfaces;
    std::istringstream lines(run.out);
    std::string thread;
    int tick = 0;
    while (lines >> thread >> tick) {
        const Where where = thread != "main" ? Where::worker : tick == 0 ? Where::startUp : Where::tick;
        surfaces.push_back(Surface{static_cast<int>(surfaces.size()) + 1, where, tick});
    }
    return surfaces;
}

struct Place {
    std::string name;
    Where where;
    std::vector<std::string> errors;  // the texts an error line may have after "** Error: "
};

using case_rows::operator<<;

class SurfaceRefused : public testing::TestWithParam<Place> {};

TEST_P(SurfaceRefused, IsAnErrorOrReadAgainNeverACrash)
{
    const Place& place = GetParam();
    TempDir dir;
    fixtures::writeDataSet(dir);
    const std::vector<Surface> surfaces = surfacesMade(dir.path());
    int refused = 0;
    for (const Surface& surface : surfaces) {
        if (surface.where != place.where)
            continue;
        ++refused;
        const int from = surface.where == Where::worker ? kLastTick + 1 : surface.tick;
        const fixtures::Run run = fixtures::runIn(dir.path(), HELPER + " " + std::to_string(surface.number) + " "
                                                                  + std::to_string(from) + " "
                                                                  + std::to_string(kLastTick));
        const std::string which = "surface " + std::to_string(surface.number) + " (tick " + std::to_string(surface.tick)
                                  + ")\n" + run.err;
        if (surface.where == Where::worker) {
            EXPECT_EQ(run.status, 0) << which;
            EXPECT_EQ(run.err.find("** Error: "), std::string::npos) << which;
        } else {
            EXPECT_EQ(run.status, 1) << which;
            EXPECT_TRUE(std::any_of(place.errors.begin(), place.errors.end(), [&](const std::string& text) {
                return fixtures::hasErrorLine(run.err, text);
            })) << which;
        }
    }
    EXPECT_GT(refused, 0) << "the intro makes no surface there";
}

INSTANTIATE_TEST_SUITE_P(
    Threads, SurfaceRefused,
    testing::Values(
        // The glyphs of the font and of its white copy.
        Place{"first_screen_on_the_main_thread",
              Where::startUp,
              {"(Fonts)::load: cannot allocate a 32 x 32 surface",
               "(Fonts)::makeSilhouette: cannot allocate a 32 x 32 surface"}},
        // The white copy of the fixture's 100 x 60 title, made as the stars start.
        Place{"hand_overs_on_the_timer_thread", Where::tick, {"(MainClass)::tick: cannot allocate a 100 x 60 surface"}},
        Place{"decoding_worker", Where::worker, {}}),
    CaseName());

}  // namespace
