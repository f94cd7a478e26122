// The intro music as the program gets it: the generator writes
// music/vorkel.mod, the program's own loader reads it and the engine plays it
// offline to its end. Checks what would make the intro sound broken: a
// warning or error, a song that never ends or is too short or long, a
// silent stretch, heavy clipping, a note outside the period table, an effect
// the song is meant to use that never plays, and output that changes between
// runs.
#include "music/SongModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModPlayer.h"
#include "audio/ModTables.h"
#include "audio/OfflineAudio.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace {

constexpr int RATE = 22050;
// Far past any sensible song: a song that has not ended by then never will.
constexpr long RENDER_LIMIT = 300L * RATE;

struct Cell {
    int period;
    int effect;
    int param;
};

// One generation and one offline playback, shared by the tests of a process.
struct Playback {
    std::string stderrText;
    bool loaded = false;
    bool ended = false;
    long samples = 0;
    long clipped = 0;
    long longestQuiet = 0;                      // longest run of output within -2..2
    long quietTail = 0;                         // the run that reaches the end
    std::vector<std::pair<int, int>> rows;      // (order, row) as read
    std::vector<std::vector<Cell>> playedRows;  // the four cells of each row read
};

Playback* played = nullptr;

void recordRow(void* data, int order, int row)
{
    static_cast<Playback*>(data)->rows.emplace_back(order, row);
}

Cell cellAt(const ModInfo& module, int order, int row, int track)
{
    const std::uint8_t* b = module.patternsTable + module.patternOrders[order] * PATTERN_BYTES + row * ROW_BYTES
                            + track * NOTE_BYTES;
    return Cell{((b[0] & 0x0F) << 8) | b[1], b[2] & 0x0F, b[3]};
}

class SongTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        played = new Playback;
        TempDir dir;
        writeSongFile(dir.path());

        OfflineAudio audio;
        Mixer mixer(&audio);
        mixer.start();
        ModPlayer player(&mixer, MyString(dir.path().c_str()));
        player.setRowListener(recordRow, played);
        testing::internal::CaptureStderr();
        player.play(SONG_FILE_NAME);
        played->loaded = player.playing();
        std::vector<std::int8_t> buffer(AudioProperties::BUFFER_SAMPLES);
        long quiet = 0;
        while (player.playing() && played->samples < RENDER_LIMIT) {
            audio.render(reinterpret_cast<Uint8*>(buffer.data()), static_cast<int>(buffer.size()));
            for (std::int8_t v : buffer) {
                played->clipped += v == 127 || v == -128;
                quiet = v >= -2 && v <= 2 ? quiet + 1 : 0;
                played->longestQuiet = std::max(played->longestQuiet, quiet);
            }
            played->samples += static_cast<long>(buffer.size());
        }
        played->quietTail = quiet;
        played->ended = !player.playing();
        played->stderrText = testing::internal::GetCapturedStderr();

        for (const auto& at : played->rows) {
            std::vector<Cell> cells;
            for (int t = 0; t < NUM_TRACKS; ++t)
                cells.push_back(cellAt(player.modInfo(), at.first, at.second, t));
            played->playedRows.push_back(cells);
        }
        player.stop();
        mixer.shutdown();
    }

    static void TearDownTestSuite()
    {
        delete played;
        played = nullptr;
    }
};

TEST_F(SongTest, LoadsAndPlaysWithoutWarnings)
{
    EXPECT_TRUE(played->loaded);
    EXPECT_EQ("", played->stderrText);
}

TEST_F(SongTest, EndsByItselfWithinSixtyToHundredFiftySeconds)
{
    ASSERT_TRUE(played->ended) << "still playing after " << RENDER_LIMIT / RATE << " s";
    const double seconds = static_cast<double>(played->samples) / RATE;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 150.0);
}

TEST_F(SongTest, HasNoSilentStretchAndHardlyClips)
{
    // A broken sample, a cut note left cut or a misplaced loop shows as a
    // silent gap; the fade at the very end is allowed to be quiet.
    const long inner = played->longestQuiet == played->quietTail ? 0 : played->longestQuiet;
    EXPECT_LT(inner, RATE / 2) << "quiet for " << inner << " samples";
    EXPECT_LT(played->quietTail, 3L * RATE);
    // The four tracks are added without a master volume; their levels are
    // set so that the sum seldom reaches the limits.
    EXPECT_LT(played->clipped, played->samples / 1000) << played->clipped << " clipped samples";
}

// Every note's period is one of row 0 of the table (the loader's note
// identifiers), and every arpeggio stays within its note's finetune row.
TEST_F(SongTest, NotesStayInThePeriodTable)
{
    ASSERT_FALSE(played->playedRows.empty());
    int noteIndex[NUM_TRACKS] = {-1, -1, -1, -1};
    for (std::size_t r = 0; r < played->playedRows.size(); ++r) {
        for (int t = 0; t < NUM_TRACKS; ++t) {
            const Cell& cell = played->playedRows[r][t];
            const auto row = played->rows[r];
            if (cell.period != 0) {
                noteIndex[t] = -1;
                for (int i = 0; i < PERIODS_PER_ROW; ++i) {
                    if (periodTable[i] == cell.period)
                        noteIndex[t] = i;
                }
                EXPECT_NE(-1, noteIndex[t]) << "period " << cell.period << " at " << row.first << "/" << row.second;
            }
            if (cell.effect == EFFECT_ARPEGGIO && cell.param != 0) {
                ASSERT_NE(-1, noteIndex[t]) << "arpeggio without a note at " << row.first << "/" << row.second;
                const int highest = std::max(cell.param >> 4, cell.param & 0x0F);
                EXPECT_LT(noteIndex[t] + highest, PERIODS_PER_ROW)
                    << "arpeggio past B-3 at " << row.first << "/" << row.second;
            }
        }
    }
}

struct EffectCase {
    const char* name;
    int effect;
    int extended;  // the command nibble of effect E, or -1
    int lowestParam;
    int highestParam;
};

using case_rows::operator<<;

class SongEffectTest : public SongTest, public testing::WithParamInterface<EffectCase> {};

TEST_P(SongEffectTest, IsPlayed)
{
    const EffectCase& c = GetParam();
    int count = 0;
    for (const auto& cells : played->playedRows) {
        for (const Cell& cell : cells) {
            if (cell.effect != c.effect)
                continue;
            const int command = c.extended >= 0 ? cell.param >> 4 : -1;
            const int param = c.extended >= 0 ? cell.param & 0x0F : cell.param;
            if (command == c.extended && param >= c.lowestParam && param <= c.highestParam)
                ++count;
        }
    }
    EXPECT_GT(count, 0) << c.name << " never plays";
}

const EffectCase EFFECTS[] = {
    {"arpeggio", EFFECT_ARPEGGIO, -1, 1, 255},
    {"slide_up", EFFECT_SLIDE_UP, -1, 1, 255},
    {"slide_down", EFFECT_SLIDE_DOWN, -1, 1, 255},
    {"tone_portamento", EFFECT_TONE_PORTAMENTO, -1, 0, 255},
    {"vibrato", EFFECT_VIBRATO, -1, 0, 255},
    {"tone_portamento_and_volume_slide", EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE, -1, 1, 255},
    {"vibrato_and_volume_slide", EFFECT_VIBRATO_VOLUME_SLIDE, -1, 1, 255},
    {"sample_offset", EFFECT_SAMPLE_OFFSET, -1, 1, 255},
    {"volume_slide", EFFECT_VOLUME_SLIDE, -1, 1, 255},
    {"set_volume", EFFECT_SET_VOLUME, -1, 0, 64},
    {"pattern_break", EFFECT_PATTERN_BREAK, -1, 0, 255},
    {"fine_slide_up", EFFECT_EXTENDED, EXTENDED_FINE_SLIDE_UP, 1, 15},
    {"fine_slide_down", EFFECT_EXTENDED, EXTENDED_FINE_SLIDE_DOWN, 1, 15},
    {"pattern_loop_start", EFFECT_EXTENDED, EXTENDED_PATTERN_LOOP, 0, 0},
    {"pattern_loop", EFFECT_EXTENDED, EXTENDED_PATTERN_LOOP, 1, 15},
    {"fine_volume_slide_down", EFFECT_EXTENDED, EXTENDED_FINE_VOLUME_DOWN, 1, 15},
    {"note_cut", EFFECT_EXTENDED, EXTENDED_NOTE_CUT, 1, 15},
    {"note_delay", EFFECT_EXTENDED, EXTENDED_NOTE_DELAY, 1, 15},
    {"speed", EFFECT_SPEED_OR_TEMPO, -1, 1, 31},
    {"tempo", EFFECT_SPEED_OR_TEMPO, -1, 32, 255},
};
INSTANTIATE_TEST_SUITE_P(Effects, SongEffectTest, testing::ValuesIn(EFFECTS), CaseName());

// The pattern loop must actually repeat rows, and the song must not wrap.
TEST_F(SongTest, LoopRepeatsRowsAndOrderOnlyMovesForward)
{
    std::set<std::pair<int, int>> seen;
    int repeated = 0;
    int lastOrder = 0;
    for (const auto& at : played->rows) {
        repeated += !seen.insert(at).second;
        EXPECT_GE(at.first, lastOrder) << "went back to song position " << at.first;
        lastOrder = at.first;
    }
    EXPECT_GT(repeated, 0);
}

TEST(SongGenerator, WritesTheSameBytesOnEveryRun)
{
    TempDir first;
    TempDir second;
    writeSongFile(first.path());
    writeSongFile(second.path());
    const std::string a = read_file(first.file(SONG_FILE_NAME));
    const std::string b = read_file(second.file(SONG_FILE_NAME));
    ASSERT_GT(a.size(), 1084u);
    EXPECT_TRUE(a == b) << "the two modules differ";
    EXPECT_EQ("M.K.", a.substr(1080, 4));
}

TEST(SongGenerator, ReportsAFileThatCannotBeWritten)
{
    // A directory where the file belongs.
    TempDir dir;
    dir.make_dir(SONG_FILE_NAME);
    try {
        writeSongFile(dir.path());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ("cannot write \"" + dir.file(SONG_FILE_NAME) + "\"", std::string(error.what()));
    }
}

}  // namespace
