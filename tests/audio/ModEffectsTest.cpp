// The effects, tick by tick: each row of the table builds a module, plays it
// one tick per 441-sample buffer (tempo 125) and reads one track field after
// every tick.
#include <gtest/gtest.h>

#include <utility>

#include "PlayerFixture.h"
#include "audio/FixedPoint.h"
#include "audio/ModEffectNumbers.h"
#include "support/CaseName.h"

namespace {

// Plays one small module per table row and follows a single field of track 0 from tick to tick. An
// EffectCase holds the notes, the sample settings and the expected values; PerTick builds the
// module from it, starts the player and renders exactly one tick at a time, calling read() after
// each. At six ticks per row, expected values 0 to 5 belong to row 0 and value 6 is the first tick
// of row 1. Tempo must stay at 125, or 441 samples would no longer be one tick.
enum class Field { Period, Rate, Volume, Position, DelayCount };

// The members after expected have defaults, so a table row gives them only when its effect needs
// them. Most slides leave tick 0 alone: 0x0F from volume 32 gives 32, 17, 2 and then 0, held at
// the lower limit. The fine slides act on tick 0 and then stop.
struct EffectCase {
    std::string name;
    std::vector<std::pair<int, ModNote>> cells;  // (row, note) on track 0
    Field field;
    std::vector<long> expected;  // after tick 0, 1, ...
    int sampleVolume = 64;
    std::uint8_t finetune = 0;
    std::uint32_t repeatPos = 0;
    std::uint32_t repeatLen = 0;
};

using case_rows::operator<<;

// Widens each field to long so that one list type can hold the expected values of them all. Period
// and Rate are separate because vibrato and arpeggio bend the rate while the period keeps its
// value.
long read(const Track& tk, Field field)
{
    switch (field) {
    case Field::Period: return tk.period;
    case Field::Rate: return tk.rate;
    case Field::Volume: return tk.volume;
    // In 20.12 fixed point, so one byte of the sample counts as 4096.
    case Field::Position: return static_cast<long>(tk.position);
    case Field::DelayCount: return tk.delayCount;
    }
    // Not reached for the listed fields; it gives the function a value on the path after the
    // switch.
    return 0;
}

class Effects : public testing::TestWithParam<EffectCase> {};

TEST_P(Effects, PerTick)
{
    const EffectCase& c = GetParam();
    PlayerHarness h;
    ModBuilder mod;
    // Long enough for the position rows: six ticks at period 428 cover 6 * 678699 = 4072194, just
    // under the end at 1000 * 4096 = 4096000. A longer run without a restart would meet the end of
    // the sample.
    mod.sample(1).data = flat(1000, 10);
    // Up to 255 fits, so the row with 200 reaches the player as 200 and tests the limit of 64
    // there, not in the builder.
    mod.sample(1).volume = static_cast<std::uint8_t>(c.sampleVolume);
    mod.sample(1).finetune = c.finetune;
    mod.sample(1).repeatPos = c.repeatPos;
    mod.sample(1).repeatLen = c.repeatLen;
    // All cells go to pattern 0 and track 0, the one track that is read below; the other three
    // stay empty.
    for (const auto& cell : c.cells)
        mod.cell(0, cell.first, 0) = cell.second;
    h.play(mod);
    // An assertion that stops the test, since the track values mean nothing if the module did not
    // start.
    ASSERT_TRUE(h.player.playing());
    for (size_t t = 0; t < c.expected.size(); ++t) {
        // The tick is handled before its samples are mixed, so the value read afterwards already
        // includes its effect, and a position includes the 441 samples played since. With a note
        // delay of 2 the position therefore reads 0, 0 and then one STRETCH.
        h.render(441);
        EXPECT_EQ(c.expected[t], read(h.player.track(0), c.field)) << "tick " << t;
    }
}

long rate(int period)
{
    // Integer division, cut like the rate it is compared with: period 428 gives 8287 and period
    // 339 gives 10462. A smaller period means a higher rate.
    return 3546897 / period;
}

// Comes to 678699, about 165.7 bytes of the sample. The step 1539 is 8287 * 4096 / 22050 with the
// fraction dropped, so multiples of this value stay exact over many ticks.
constexpr long STRETCH = 441L * 1539;  // one tick of period 428 at finetune 0, in 20.12
// A sample offset of 0x10 is 16 * 256 bytes: into the loop of 500 bytes from
// byte 500 of the 1000, at byte 500 + (4096 - 500) % 500.
constexpr long kOffsetInTheLoop = toFixed(596);

// clang-format off
const EffectCase kEffects[] = {
    {"arpeggio_047_then_keeps_last_rate", {{0, {1, 428, EFFECT_ARPEGGIO, 0x47}}}, Field::Rate,
     {rate(428), rate(339), rate(285), rate(428), rate(428), rate(339), rate(339)}},
    {"arpeggio_past_the_table_end", {{0, {1, 113, EFFECT_ARPEGGIO, 0xFF}}}, Field::Rate,
     {rate(114), rate(114), rate(114), rate(114)}, 64, 15},
    {"slide_up_clamped_at_113", {{0, {1, 202, EFFECT_SLIDE_UP, 0xFF}}}, Field::Period, {202, 113, 113}},
    {"slide_up_by_3", {{0, {1, 428, EFFECT_SLIDE_UP, 0x03}}}, Field::Period,
     {428, 425, 422, 419, 416, 413, 413}},
    {"slide_up_sets_rate", {{0, {1, 428, EFFECT_SLIDE_UP, 0x03}}}, Field::Rate, {rate(428), rate(425)}},
    {"slide_down_clamped_at_856", {{0, {1, 808, EFFECT_SLIDE_DOWN, 0x28}}}, Field::Period,
     {808, 848, 856, 856}},
    {"E1x_fine_slide_up_first_tick_only",
     {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 2)}}}, Field::Period,
     {426, 426, 426}},
    {"E2x_fine_slide_down_clamped",
     {{0, {1, 856, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_DOWN, 15)}}}, Field::Period,
     {856, 856}},
    {"E1x_fine_slide_up_clamped",
     {{0, {1, 113, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 15)}}}, Field::Period, {113}},
    {"tone_portamento_3_keeps_period_then_slides_to_target",
     {{0, {1, 428, 0, 0}}, {1, {0, 404, EFFECT_TONE_PORTAMENTO, 0x08}}},
     Field::Period,
     {428, 428, 428, 428, 428, 428, 428, 420, 412, 404, 404, 404}},
    {"tone_portamento_5_with_volume_slide",
     {{0, {1, 428, EFFECT_TONE_PORTAMENTO, 0x10}}, {1, {0, 453, EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE, 0x01}}},
     Field::Volume,
     {64, 64, 64, 64, 64, 64, 64, 63, 62, 61, 60, 59}},
    {"vibrato_4_changes_rate_not_period", {{0, {1, 428, EFFECT_VIBRATO, 0x48}}}, Field::Rate,
     {rate(428), rate(428), rate(434), rate(439), rate(442), rate(443)}},
    {"vibrato_4_period_stays", {{0, {1, 428, EFFECT_VIBRATO, 0x48}}}, Field::Period,
     {428, 428, 428, 428, 428, 428}},
    {"vibrato_6_with_volume_slide", {{0, {1, 428, EFFECT_VIBRATO_VOLUME_SLIDE, 0x20}}}, Field::Volume,
     {32, 34, 36, 38, 40, 42}, 32},
    {"volume_slide_A32_plus_one_per_later_tick", {{0, {1, 428, EFFECT_VOLUME_SLIDE, 0x32}}}, Field::Volume,
     {32, 33, 34, 35, 36, 37}, 32},
    {"volume_slide_A0F_stops_at_0", {{0, {1, 428, EFFECT_VOLUME_SLIDE, 0x0F}}}, Field::Volume,
     {32, 17, 2, 0, 0, 0}, 32},
    {"volume_slide_AF0_stops_at_64", {{0, {1, 428, EFFECT_VOLUME_SLIDE, 0xF0}}}, Field::Volume,
     {50, 64, 64}, 50},
    {"EAx_EBx_fine_volume_slides",
     {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_VOLUME_UP, 5)}},
      {1, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_VOLUME_DOWN, 9)}}}, Field::Volume,
     {37, 37, 37, 37, 37, 37, 28}, 32},
    {"C20_sets_volume", {{0, {1, 428, EFFECT_SET_VOLUME, 0x20}}}, Field::Volume, {32, 32}},
    {"C50_above_64_sets_64", {{0, {1, 428, EFFECT_SET_VOLUME, 0x50}}}, Field::Volume, {64}, 10},
    {"sample_volume_above_64_plays_at_64", {{0, {1, 428, 0, 0}}}, Field::Volume, {64}, 200},
    {"EC2_cuts_from_tick_2", {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_CUT, 2)}}},
     Field::Volume, {64, 64, 0, 0, 0, 0}},
    {"EC0_never_cuts", {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_CUT, 0)}}}, Field::Volume,
     {64, 64, 64, 64, 64, 64}},
    {"ED2_counts_down_delay", {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 2)}}},
     Field::DelayCount, {2, 1, 0, 0, 0, 0}},
    {"ED2_track_does_not_move_while_delayed",
     {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 2)}}}, Field::Position,
     {0, 0, STRETCH, 2 * STRETCH}},
    {"ED7_stays_silent_after_the_row",
     {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 7)}}}, Field::DelayCount,
     {7, 6, 5, 4, 3, 2, 2, 2}},
    {"E92_retriggers_every_second_tick",
     {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_RETRIGGER, 2)}}}, Field::Position,
     {STRETCH, 2 * STRETCH, STRETCH, 2 * STRETCH, STRETCH, 2 * STRETCH}},
    {"E90_never_retriggers", {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_RETRIGGER, 0)}}},
     Field::Position, {STRETCH, 2 * STRETCH, 3 * STRETCH}},
    {"sample_offset_902", {{0, {1, 428, EFFECT_SAMPLE_OFFSET, 0x02}}}, Field::Position,
     {toFixed(2 * 256) + STRETCH}},
    {"sample_offset_past_the_end_is_silent", {{0, {1, 428, EFFECT_SAMPLE_OFFSET, 0x10}}}, Field::Position,
     {toFixed(16 * 256), toFixed(16 * 256)}},
    {"sample_offset_past_the_loop_wraps_into_it", {{0, {1, 428, EFFECT_SAMPLE_OFFSET, 0x10}}},
     Field::Position, {kOffsetInTheLoop + STRETCH}, 64, 0, 500, 500},
    {"sample_number_only_restarts_at_the_old_period", {{0, {1, 428, 0, 0}}, {1, {1, 0, 0, 0}}},
     Field::Position, {STRETCH, 2 * STRETCH, 3 * STRETCH, 4 * STRETCH, 5 * STRETCH, 6 * STRETCH, STRETCH}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, Effects, testing::ValuesIn(kEffects), CaseName());

}  // namespace
