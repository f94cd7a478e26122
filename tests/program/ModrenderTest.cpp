// modrender run as a user runs it: its end status and its WAV for a song that
// plays to its end and for one that stops at an error.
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

}  // namespace
