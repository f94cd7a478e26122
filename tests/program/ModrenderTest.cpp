// modrender run as a user runs it: its end status and its WAV for a song that
// plays to its end and for one that stops at an error; the file names it
// quotes.
#include <gtest/gtest.h>

#include <vector>

#include "audio/ModBuilder.h"
#include "program/ProgramRuns.h"
#include "support/CaseName.h"

namespace {

const std::string MODRENDER = fixtures::buildPath("tools/modrender");

constexpr size_t kWavHeaderBytes = 44;

struct SongCase {
    std::string name;
    std::uint16_t secondPeriod;  // of row 1; 0 for none
    int status;
    std::string error;  // the error line's text, empty for none
};

using case_rows::operator<<;

class ModrenderEnds : public testing::TestWithParam<SongCase> {};

TEST_P(ModrenderEnds, WithTheStatusItsSongCallsFor)
{
    const SongCase& row = GetParam();
    TempDir dir;
    ModBuilder song;
    song.sample(1).data = std::vector<std::int8_t>(4000, 40);
    song.cell(0, 0, 0) = {1, 428, 0, 0};
    if (row.secondPeriod != 0)
        song.cell(0, 1, 0) = {1, row.secondPeriod, 0, 0};
    writeBytes(dir, "song.mod", song.bytes());
    const fixtures::Run run = fixtures::runIn(dir.path(), MODRENDER + " song.mod song.wav");
    EXPECT_EQ(run.status, row.status) << run.err;
    if (row.error.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_TRUE(fixtures::hasErrorLine(run.err, row.error)) << run.err;
    // Row 0 plays in either case: 6 ticks of 441 samples.
    EXPECT_GE(read_file(dir.file("song.wav")).size(), kWavHeaderBytes + 6 * 441);
}

INSTANTIATE_TEST_SUITE_P(Songs, ModrenderEnds,
                         testing::Values(SongCase{"played_to_its_end", 0, 0, ""},
                                         SongCase{"stopped_by_a_period_that_is_no_note", 1357, 1,
                                                  "ModPlayer(ModPlayer)::handleTick: Invalid period=1357"}),
                         CaseName());

// Names given on the command line are shown escaped.
TEST(ModrenderNames, AreShownEscaped)
{
    TempDir dir;
    const fixtures::Run run = fixtures::runIn(dir.path(), MODRENDER + " \"$(printf 'in\\033[2J\\r.mod')\" out.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "** Warning: ModPlayer(ModPlayer)::play: Can't find music file in\\x1b[2J\\r.mod\n"
                       "modrender: cannot play in\\x1b[2J\\r.mod\n");

    ModBuilder song;
    writeBytes(dir, "song.mod", song.bytes());
    const fixtures::Run unwritable = fixtures::runIn(
        dir.path(), MODRENDER + " song.mod \"$(printf '/nonexistent/\\033]2;X\\007.wav')\"");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "modrender: cannot write /nonexistent/\\x1b]2;X\\x07.wav\n");
}

}  // namespace
