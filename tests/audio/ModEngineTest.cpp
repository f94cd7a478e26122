// The playback engine: tick length, row and song-position sequencing, note
// handling with the period table, and the mixed output bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "PlayerFixture.h"
#include "audio/FixedPoint.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModTables.h"
#include "support/CaseName.h"

namespace {

using Rows = std::vector<std::pair<int, int>>;

// Follows the player from ticks to rows to song positions and on to the mixed bytes. Most tests
// build a module, start it through PlayerHarness, and then either render buffers, where ticks fall
// due as samples are used up, or call handleTick() directly when the sound does not matter. The
// harness collects each row played as an (order, row) pair in h.rows, and the tests compare that
// list with ranges joined from rowRange(). At the starting speed and tempo a tick is 441 samples
// and a row is six ticks, 2646 samples; many expected numbers derive from these.
Rows rowRange(int order, int first, int last)
{
    Rows rows;
    for (int r = first; r <= last; ++r)
        rows.emplace_back(order, r);
    return rows;
}

// Takes the left list by value and appends to that copy, so a chain of ranges in a table leaves
// its operands alone.
Rows operator+(Rows a, const Rows& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Renders until the song ends (at most the given number of buffers);
// returns the buffers rendered.
int playToEnd(PlayerHarness& h, int limit = 2000)
{
    int buffers = 0;
    // The limit ends the wait for a song that jumps back forever. Since playing() is asked before
    // each buffer, the count includes the buffer in which the song ended.
    while (h.player.playing() && buffers < limit) {
        h.render();
        ++buffers;
    }
    return buffers;
}

TEST(ModEngine, TickIs441SamplesAtTempo125AndABufferSpansFourToFiveTicks)
{
    PlayerHarness h;
    ModBuilder mod;
    h.play(mod);
    h.render(441);
    EXPECT_EQ(0, h.player.tickSamplesLeft());
    // The tick counter already names the next tick, although its work waits until another sample
    // is needed.
    EXPECT_EQ(1, h.player.currentTick());
    h.render(2048);
    // Five ticks make 2205 samples, so 157 of the fifth are left for the next buffer.
    EXPECT_EQ(5 * 441 - 2048, h.player.tickSamplesLeft());
    EXPECT_EQ(0, h.player.currentTick()) << "five more ticks begun: six in all, one row";
    // Brings the total to 5292 samples, exactly twelve ticks. Row 2 would be read only with the
    // next sample, so two rows are expected.
    h.render(2646 * 2 - 441 - 2048);
    EXPECT_EQ((Rows{{0, 0}, {0, 1}}), h.rows) << "six ticks per row";
}

// The expected lengths agree with 22050 / (tempo * 2 / 5) in integer steps: tempo 32 gives 12 and
// then 1837, where exact arithmetic would give 1722. Tempo 125 gives 50 and 441.
struct TempoCase {
    std::string name;
    int tempo;
    int samplesPerTick;
};

using case_rows::operator<<;

class Tempo : public testing::TestWithParam<TempoCase> {};

TEST_P(Tempo, ChangeTakesEffectAtTheNextBuffer)
{
    PlayerHarness h;
    ModBuilder mod;
    // The same effect sets speed or tempo depending on its value: 0x20 is the smallest tempo,
    // while 0x1F still counts ticks per row.
    mod.cell(0, 0, 0) = {0, 0, EFFECT_SPEED_OR_TEMPO, static_cast<std::uint8_t>(GetParam().tempo)};
    h.play(mod);
    h.render(2048);
    EXPECT_EQ(GetParam().tempo, h.player.songTempo());
    EXPECT_EQ(5 * 441 - 2048, h.player.tickSamplesLeft()) << "this buffer keeps 441 samples per tick";
    h.render(2048);
    // The second buffer first uses up the 157 samples left of the old tick, so 1891 remain for
    // ticks of the new length.
    const int rest = 2048 - (5 * 441 - 2048);
    const int s = GetParam().samplesPerTick;
    // Rounds up to whole ticks and subtracts what was used. For tempo 32, two ticks of 1837 make
    // 3674, leaving 3674 - 1891 = 1783.
    EXPECT_EQ((rest + s - 1) / s * s - rest, h.player.tickSamplesLeft());
}

INSTANTIATE_TEST_SUITE_P(Fxx, Tempo,
                         testing::Values(TempoCase{"F20_tempo_32", 32, 1837}, TempoCase{"F7D_tempo_125", 125, 441},
                                         TempoCase{"FFF_tempo_255", 255, 216}),
                         CaseName());

TEST(ModEngine, SongEndsAtTheFirstTickOfRow63)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(1000, 40);
    mod.sample(1).repeatPos = 0;
    // The loop keeps the sample sounding for good, so the silence checked at the end can only come
    // from the player no longer filling buffers.
    mod.sample(1).repeatLen = 1000;
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    const int buffers = playToEnd(h);
    EXPECT_EQ(rowRange(0, 0, 63), h.rows);
    // Row 63 is read at sample 63 * 2646 = 166698, in buffer 81 (0-based).
    EXPECT_EQ(82, buffers);
    EXPECT_EQ(std::vector<std::int8_t>(2048, 0), h.render()) << "the hook is gone after the last buffer";
}

TEST(ModEngine, LastBufferIsMixedToItsEnd)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(1000, 40);
    mod.sample(1).repeatLen = 1000;
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    std::vector<std::int8_t> last;
    while (h.player.playing())
        last = h.render();
    // The song ends 810 samples into its last buffer, 166698 - 81 * 2048, yet the remaining 1238
    // are still mixed with the looping sample.
    EXPECT_EQ(40, last.back());
}

// One jump, break or loop scenario and the rows it must produce. When ends is false, expected is
// only the beginning of what is played, since the song repeats.
struct SequenceCase {
    std::string name;
    int songLength;
    std::vector<std::pair<std::pair<int, int>, ModNote>> cells;  // ((pattern, row), note) on track 1
    Rows expected;                                               // the start of the rows played
    bool ends;                                                   // the song is over after the expected rows
};

// Some rules behind the table: a break's parameter is read as two decimal digits, so 0x12 means
// row 12, not 18, and 99 is held at 63. A break in row 63 advances the position twice, from 0 to
// 2. A loop start in row 10 sends the loop back to row 11, the row after it.
class Sequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(Sequence, RowsPlayed)
{
    const SequenceCase& c = GetParam();
    PlayerHarness h;
    ModBuilder mod;
    mod.songLength = c.songLength;
    // Position i plays pattern i, so a cell's pattern number is also the position at which its
    // effect is met.
    for (int i = 0; i < c.songLength; ++i)
        mod.orders[i] = static_cast<std::uint8_t>(i);
    for (const auto& cell : c.cells)
        mod.cell(cell.first.first, cell.first.second, 1) = cell.second;
    h.play(mod);
    if (c.ends) {
        playToEnd(h);
        EXPECT_EQ(c.expected, h.rows);
    } else {
        // This song never stops by itself, so rendering goes on until enough rows have been
        // collected. Anything played beyond them is left out of the comparison.
        while (h.rows.size() < c.expected.size())
            h.render();
        EXPECT_EQ(c.expected, Rows(h.rows.begin(), h.rows.begin() + static_cast<long>(c.expected.size())));
        EXPECT_TRUE(h.player.playing());
    }
}

// clang-format off
const SequenceCase kSequences[] = {
    {"B02_jumps_to_position_2", 3, {{{0, 3}, {0, 0, EFFECT_POSITION_JUMP, 0x02}}},
     rowRange(0, 0, 3) + rowRange(2, 0, 63), true},
    {"B05_past_the_song_ends_it", 3, {{{0, 3}, {0, 0, EFFECT_POSITION_JUMP, 0x05}}}, rowRange(0, 0, 3), true},
    {"B03_at_the_song_length_ends_it", 3, {{{1, 0}, {0, 0, EFFECT_POSITION_JUMP, 0x03}}},
     rowRange(0, 0, 63) + Rows{{1, 0}}, true},
    {"D12_breaks_to_row_12", 2, {{{0, 5}, {0, 0, EFFECT_PATTERN_BREAK, 0x12}}},
     rowRange(0, 0, 5) + rowRange(1, 12, 63), true},
    {"D99_above_63_breaks_to_row_63", 2, {{{0, 5}, {0, 0, EFFECT_PATTERN_BREAK, 0x99}}},
     rowRange(0, 0, 5) + Rows{{1, 63}}, true},
    {"D05_in_row_63_skips_a_position", 3, {{{0, 63}, {0, 0, EFFECT_PATTERN_BREAK, 0x05}}},
     rowRange(0, 0, 63) + rowRange(2, 5, 63), true},
    {"D00_in_row_63_of_the_last_position_ends", 1, {{{0, 63}, {0, 0, EFFECT_PATTERN_BREAK, 0x00}}},
     rowRange(0, 0, 63), true},
    {"E6x_loop_twice", 1,
     {{{0, 10}, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 0)}},
     {{0, 20}, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 2)}}},
     rowRange(0, 0, 20) + rowRange(0, 11, 20) + rowRange(0, 11, 20) + rowRange(0, 21, 63), true},
    {"E6x_without_start_loops_from_row_0", 1,
     {{{0, 3}, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 1)}}},
     rowRange(0, 0, 3) + rowRange(0, 0, 63), true},
    {"E6x_start_in_row_63_loops_from_the_next_position", 2,
     {{{0, 63}, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 0)}},
      {{1, 1}, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 1)}}},
     rowRange(0, 0, 63) + rowRange(1, 0, 1) + rowRange(1, 0, 63), true},
    {"B00_loops_the_song", 2, {{{1, 0}, {0, 0, EFFECT_POSITION_JUMP, 0x00}}},
     rowRange(0, 0, 63) + Rows{{1, 0}} + rowRange(0, 0, 3),
     false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, Sequence, testing::ValuesIn(kSequences), CaseName());

// The new speed already counts for the row that sets it. Parameter 0 does not stop the song: the
// row then lasts 256 ticks.
TEST(ModEngine, SpeedChangesCountTicksPerRow)
{
    struct Case {
        int param;
        int ticks;
    };
    for (const Case c : {Case{0x01, 1}, Case{0x03, 3}, Case{0x1F, 31}, Case{0x00, 256}}) {
        PlayerHarness h;
        ModBuilder mod;
        mod.cell(0, 0, 2) = {0, 0, EFFECT_SPEED_OR_TEMPO, static_cast<std::uint8_t>(c.param)};
        h.play(mod);
        // The first of these ticks reads row 0, so after all of them one row is recorded, and the
        // next call must read row 1.
        for (int t = 0; t < c.ticks; ++t)
            h.player.handleTick();
        EXPECT_EQ(1u, h.rows.size()) << "F" << c.param;
        h.player.handleTick();
        EXPECT_EQ(2u, h.rows.size()) << "F" << c.param;
    }
}

TEST(ModEngine, EExRecordsThePatternDelayWithoutChangingRowTiming)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.cell(0, 0, 3) = {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_DELAY, 3)};
    h.play(mod);
    for (int t = 0; t < 6; ++t)
        h.player.handleTick();
    EXPECT_EQ(3, h.player.patternDelay());
    // The seventh tick still starts row 1, as it would without the effect: the delay of 3 is
    // stored but adds no ticks.
    h.player.handleTick();
    EXPECT_EQ(2u, h.rows.size());
}

struct FinetuneCase {
    std::string name;
    std::uint8_t finetune;
    int period;
};

class Finetune : public testing::TestWithParam<FinetuneCase> {};

// The cell always holds period 428, the value of this note at finetune 0. The player finds the
// note's column from it and takes the period from the sample's own finetune row, so finetune 8
// plays 453, a lower pitch.
TEST_P(Finetune, NoteC2PlaysTheRowsPeriod)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(100, 1);
    mod.sample(1).finetune = GetParam().finetune;
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    h.player.handleTick();
    EXPECT_EQ(GetParam().period, h.player.track(0).period);
    EXPECT_EQ(3546897 / GetParam().period, h.player.track(0).rate);
    // Each finetune row has 36 periods and this note is in column 12. For 0x1F only the low four
    // bits count: 15 * 36 + 12 = 552.
    EXPECT_EQ((GetParam().finetune & 15) * 36 + 12, h.player.track(0).periodIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Finetune,
    testing::Values(FinetuneCase{"f0", 0, 428}, FinetuneCase{"f1_plus1", 1, 425}, FinetuneCase{"f2", 2, 422},
                    FinetuneCase{"f3", 3, 419}, FinetuneCase{"f4", 4, 416}, FinetuneCase{"f5", 5, 413},
                    FinetuneCase{"f6", 6, 410}, FinetuneCase{"f7_plus7", 7, 407}, FinetuneCase{"f8_minus8", 8, 453},
                    FinetuneCase{"f9", 9, 450}, FinetuneCase{"f10", 10, 447}, FinetuneCase{"f11", 11, 444},
                    FinetuneCase{"f12", 12, 441}, FinetuneCase{"f13", 13, 437}, FinetuneCase{"f14", 14, 434},
                    FinetuneCase{"f15_minus1", 15, 431}, FinetuneCase{"byte_0x1F_uses_its_low_nibble", 0x1F, 431}),
    CaseName());

// Pins the layout the index arithmetic relies on: entry 35 closes the row of finetune 0, entry 8 *
// 36 opens that of finetune 8, and 575 is the last of 16 * 36. The two vibrato entries show that
// the table is signed.
TEST(ModTables, RowZeroAndTheLastEntries)
{
    EXPECT_EQ(856, periodTable[0]);
    EXPECT_EQ(113, periodTable[35]);
    EXPECT_EQ(907, periodTable[8 * 36]);
    EXPECT_EQ(114, periodTable[575]);
    EXPECT_EQ(255, vibratoTable[16]);
    EXPECT_EQ(-24, vibratoTable[33]);
}

TEST(ModEngine, Period428PlaysAt8287HzWithStep1539)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(1000, 1);
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    h.render(10);
    EXPECT_EQ(8287, h.player.track(0).rate);
    // The step is 8287 * 4096 / 22050 = 1539.4, cut to 1539, and the position starts at 0, so ten
    // outputs move it by 15390, nearly four bytes.
    EXPECT_EQ(10u * 1539, h.player.track(0).position);
}

TEST(ModEngine, TonePortamentoNoteOnlySetsTheTarget)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(100, 1);
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    // Effect 3 turns the note into a destination: without it, period 214 would start playing at
    // once.
    mod.cell(0, 1, 0) = {0, 214, 3, 0x10};
    h.play(mod);
    // Six ticks finish row 0 and the seventh reads row 1. The slide itself starts on the tick
    // after, so period and rate are still those of the old note.
    for (int t = 0; t < 7; ++t)
        h.player.handleTick();
    const Track& tk = h.player.track(0);
    EXPECT_EQ(428, tk.period);
    EXPECT_EQ(8287, tk.rate);
    EXPECT_EQ(214, tk.portamentoTarget);
    EXPECT_EQ(16, tk.portamentoSpeed);
}

TEST(ModEngine, FlatSampleThroughTheFilterAndVolume)
{
    struct Case {
        int value;
        int volume;
        int expected;
    };
    // Half the byte plus two quarters, each shifted arithmetically: -3 gives
    // -2 - 1 - 1 = -4.
    for (const Case c : {Case{64, 64, 64}, Case{64, 32, 32}, Case{-3, 64, -4}, Case{-3, 32, -2}, Case{127, 64, 125},
                         Case{-128, 64, -128}}) {
        PlayerHarness h;
        ModBuilder mod;
        mod.sample(1).data = flat(2000, c.value);
        mod.sample(1).volume = static_cast<std::uint8_t>(c.volume);
        mod.cell(0, 0, 0) = {1, 428, 0, 0};
        h.play(mod);
        // A thousand outputs use about 376 of the 2000 bytes, so the end of the sample has no
        // influence. Volume applies after the filter: -4 * 32 / 64 = -2.
        EXPECT_EQ(std::vector<std::int8_t>(1000, static_cast<std::int8_t>(c.expected)), h.render(1000))
            << c.value << " at volume " << c.volume;
    }
}

TEST(ModEngine, RampThroughTheThreeTapFilter)
{
    PlayerHarness h;
    ModBuilder mod;
    std::vector<std::int8_t> ramp;
    for (int i = 0; i < 30; ++i)
        ramp.push_back(static_cast<std::int8_t>(4 * i));
    mod.sample(1).data = ramp;
    mod.cell(0, 0, 0) = {1, 160, 0, 0};  // rate 22168, step 4117
    h.play(mod);
    const std::vector<std::int8_t> out = h.render(4);
    // The step is just over one byte, so the bytes read are 0, 4, 8 and 12. The filter gives 3 for
    // the second: half of 4, plus a quarter of 4 and a quarter of 0. Likewise 7 is 4 + 2 + 1 and
    // 11 is 6 + 3 + 2.
    EXPECT_EQ((std::vector<std::int8_t>{0, 3, 7, 11}), out);
}

// Four times 100 is 400, which would wrap to -112 in a signed byte; it must stay at 127, and -400
// at -128.
TEST(ModEngine, FourLoudTracksSaturate)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(2000, 100);
    mod.sample(2).data = flat(2000, -100);
    for (int t = 0; t < 4; ++t)
        mod.cell(0, 0, t) = {1, 428, 0, 0};
    h.play(mod);
    EXPECT_EQ(std::vector<std::int8_t>(100, 127), h.render(100));
    ModBuilder low;
    low.sample(2).data = flat(2000, -100);
    for (int t = 0; t < 4; ++t)
        low.cell(0, 0, t) = {2, 428, 0, 0};
    PlayerHarness h2;
    h2.play(low);
    EXPECT_EQ(std::vector<std::int8_t>(100, -128), h2.render(100));
}

TEST(ModEngine, NonLoopingSampleEndsSilentlyButStaysAssigned)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(100, 64);
    mod.sample(1).repeatLen = 2;  // one word: no loop
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    const std::vector<std::int8_t> out = h.render(400);
    // 100 bytes at 1539 per output sample: (toFixed(100) - 1) / 1539 + 1 = 267 outputs.
    EXPECT_EQ(64, out[0]);
    EXPECT_EQ(64, out[265]);
    // Output 266 reads at 266 * 1539 = 409374, inside byte 99 and 226 short of the end at 409600.
    // The filter's neighbours can lie beyond the data there, so only a sound of some kind is asked
    // for.
    EXPECT_NE(0, out[266]);
    EXPECT_EQ(std::vector<std::int8_t>(400 - 267, 0), std::vector<std::int8_t>(out.begin() + 267, out.end()));
    // Running out of data silences the track but does not take the sample away from it.
    EXPECT_NE(nullptr, h.player.track(0).sample);
}

TEST(ModEngine, LoopWrapsBackByOneLoopLengthKeepingTheFraction)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(100, 20);
    mod.sample(1).repeatPos = 20;
    mod.sample(1).repeatLen = 80;
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    // Bytes 0 to 19 are heard once, as the loop covers bytes 20 to 99. On reaching 100 the
    // position drops by 80 bytes and keeps its overshoot; going back to exactly byte 20 would
    // change the final position checked below.
    const std::vector<std::int8_t> out = h.render(2048);
    EXPECT_EQ(std::vector<std::int8_t>(2048, 20), out) << "sounds throughout";
    // 2048 * 1539 = 3151872, nine loop lengths (toFixed(9 * 80)) back: byte
    // 49 and half a byte.
    EXPECT_EQ(toFixed(49) + FIXED_ONE / 2, h.player.track(0).position);
}

TEST(ModEngine, NoteDelayStartsTheNoteLateFromItsBeginning)
{
    PlayerHarness h;
    ModBuilder mod;
    std::vector<std::int8_t> ramp;
    // The bytes differ from one to the next, so a note that started at the wrong place would give
    // other output. A flat sample would hide that.
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(static_cast<std::int8_t>(i % 100));
    mod.sample(1).data = ramp;
    mod.cell(0, 0, 0) = {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 2)};
    h.play(mod);
    const std::vector<std::int8_t> out = h.render(2048);
    // A delay of 2 keeps the track still for two ticks, 2 * 441 = 882 samples.
    EXPECT_EQ(std::vector<std::int8_t>(882, 0), std::vector<std::int8_t>(out.begin(), out.begin() + 882));
    PlayerHarness plain;
    // Copies the module and replaces the delayed cell only, so the delay is the one difference
    // between the two songs.
    ModBuilder now = mod;
    now.cell(0, 0, 0) = {1, 428, 0, 0};
    plain.play(now);
    const std::vector<std::int8_t> early = plain.render(2048 - 882);
    EXPECT_EQ(early, std::vector<std::int8_t>(out.begin() + 882, out.end()));
}

TEST(ModEngine, UnhandledEffectsWarnOnEveryTickOfEveryTrack)
{
    PlayerHarness h;
    ModBuilder mod;
    for (int t = 0; t < 4; ++t)
        mod.cell(0, 0, t) = {0, 0, EFFECT_TREMOLO, 0x12};
    mod.cell(0, 1, 0) = {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_GLISSANDO, 4)};
    h.play(mod);
    // Capturing starts after play(), so the text holds only what the ticks print, and it starts
    // again before row 1 to keep the two rows apart.
    testing::internal::CaptureStderr();
    for (int t = 0; t < 6; ++t)
        h.player.handleTick();
    const std::string row0 = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    h.player.handleTick();
    const std::string row1 = testing::internal::GetCapturedStderr();
    // Four tracks on six ticks give 24 lines. Row 1 has the effect on one track and runs for one
    // tick, so its whole text is a single line.
    EXPECT_EQ(24, std::count(row0.begin(), row0.end(), '\n'));
    EXPECT_EQ(0u, row0.find("** Warning: ModPlayer(ModPlayer)::handleEffect: Unhandled effect 0x7 params=0x12\n"));
    EXPECT_EQ("** Warning: ModPlayer(ModPlayer)::handleEffect: Unhandled extended effect 0x3 params=0x4\n", row1);
}

TEST(ModEngine, CallStackIsBalancedAfterTicks)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.cell(0, 0, 0) = {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 0)};
    h.play(mod);
    // The record belongs to the current thread, and the offline device runs the callback on this
    // same thread, so the depth measured here is the one the ticks change.
    const int depth = Abortable::thread_record().stack.depth();
    // Twenty buffers begin 93 ticks, so an entry left behind by a tick would add up and show in
    // the depth.
    for (int i = 0; i < 20; ++i)
        h.render();
    EXPECT_EQ(depth, Abortable::thread_record().stack.depth());
}

}  // namespace
