// The end status after an error that lets the intro go on: a module whose
// patterns hold a period that is no note stops the song with an error on the
// audio thread, and the intro plays on silently; however the program is then
// ended (its window closed, or SIGTERM), its status is 1. On both SDL
// flavours, in a window of a private X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "audio/ModBuilder.h"
#include "program/ProgramRuns.h"
#include "screens/IntroFixtures.h"
#include "support/CaseName.h"

namespace {

struct Ending {
    std::string name;
    const char* ending;  // as end-after-error.sh takes it
    const char* flavour;
};

using case_rows::operator<<;

class EndAfterAnError : public testing::TestWithParam<Ending> {};

// The fixture's data set with a song whose second row holds the period 1357,
// which no note has.
void writeDataSetWithABadSong(const TempDir& dir)
{
    fixtures::writeDataSet(dir);
    ModBuilder song;
    song.sample(1).data = std::vector<std::int8_t>(4000, 40);
    song.cell(0, 0, 0) = {1, 428, 0, 0};
    song.cell(0, 1, 0) = {1, 1357, 0, 0};
    dir.make_dir("music");
    writeBytes(dir, "music/vorkel.mod", song.bytes());
}

TEST_P(EndAfterAnError, EndsWithStatusOne)
{
    const Ending& row = GetParam();
    if (std::string(row.flavour) == "compat"
        && access("/usr/lib/x86_64-linux-gnu/sdl12-compat/libSDL-1.2.so.0", R_OK) != 0)
        GTEST_SKIP() << "no SDL 1.2 compatibility layer";
    TempDir dir;
    writeDataSetWithABadSong(dir);
    const std::string command = std::string("env FLAVOUR=") + row.flavour + " " + QB_SOURCE_DIR
                                + "/tests/shell/with-xvfb.sh " + QB_SOURCE_DIR + "/tests/program/end-after-error.sh "
                                + row.ending + " " + fixtures::buildPath("quillbright") + " "
                                + fixtures::buildPath("tests/shell/x-window");
    const fixtures::Run run = fixtures::runIn(dir.path(), command, 90);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(fixtures::hasErrorLine(run.err, "ModPlayer(ModPlayer)::handleTick: Invalid period=1357")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Endings, EndAfterAnError,
                         testing::Values(Ending{"window_closed_classic", "close", "classic"},
                                         Ending{"sigterm_classic", "term", "classic"},
                                         Ending{"window_closed_compat", "close", "compat"},
                                         Ending{"sigterm_compat", "term", "compat"}),
                         CaseName());

}  // namespace
