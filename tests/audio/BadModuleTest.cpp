// Module files are outside input: broken, truncated and hostile modules must
// neither crash nor hang, nor read out of bounds. Each case also runs under
// the sanitizer builds.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "audio/ModEffectNumbers.h"
#include "support/CaseName.h"

namespace {

// Plays for at most the given number of buffers; true when the song ended.
bool playAtMost(PlayerHarness& h, int buffers)
{
    for (int i = 0; i < buffers && h.player.playing(); ++i)
        h.render();
    return !h.player.playing();
}

TEST(BadModule, PeriodThatIsNoNoteEndsTheSongWithOneError)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(5000, 30);
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    mod.cell(0, 1, 2) = {1, 123, 0, 0};
    h.play(mod);
    const int depth = Abortable::thread_record().stack.depth();
    testing::internal::CaptureStderr();
    h.render();
    h.render();  // row 1 is read in this buffer
    h.render();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ("** Error: ModPlayer(ModPlayer)::handleTick: Invalid period=123\n", text);
    EXPECT_FALSE(h.player.playing());
    EXPECT_EQ(depth, Abortable::thread_record().stack.depth()) << "the failed tick's entries are gone";
    EXPECT_EQ(std::vector<std::int8_t>(2048, 0), h.render()) << "the hook is removed";
    // The player is usable again.
    ModBuilder good;
    writeBytes(h.dir, "good.mod", good.bytes());
    h.player.play("good.mod");
    EXPECT_TRUE(h.player.playing());
}

struct HostileCase {
    std::string name;
    std::vector<std::pair<int, ModNote>> cells;  // (row, note) on track 0
    int sampleLength;
    std::uint32_t repeatPos;
    std::uint32_t repeatLen;
};

using case_rows::operator<<;

class Hostile : public testing::TestWithParam<HostileCase> {};

// Every one of these plays to its end, silently where nothing can sound.
TEST_P(Hostile, PlaysWithoutFault)
{
    const HostileCase& c = GetParam();
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(c.sampleLength, 50);
    mod.sample(1).repeatPos = c.repeatPos;
    mod.sample(1).repeatLen = c.repeatLen;
    for (const auto& cell : c.cells)
        mod.cell(0, cell.first, 0) = cell.second;
    h.play(mod);
    ASSERT_TRUE(h.player.playing());
    EXPECT_TRUE(playAtMost(h, 200));
}

const HostileCase kHostile[] = {
    {"period_on_a_track_that_never_had_a_sample", {{0, {0, 428, 0, 0}}, {1, {0, 0, EFFECT_VIBRATO, 0x8F}}}, 100, 0, 0},
    {"sample_number_above_31", {{0, {0x25, 428, 0, 0}}, {1, {0xFF, 0, 0, 0}}}, 100, 0, 0},
    {"rate_0_sample_without_any_period", {{0, {1, 0, 0, 0}}}, 100, 0, 0},
    {"vibrato_without_a_period", {{0, {1, 0, EFFECT_VIBRATO, 0xFF}}}, 100, 0, 0},
    {"arpeggio_without_a_period", {{0, {1, 0, EFFECT_ARPEGGIO, 0xFF}}}, 100, 0, 0},
    {"portamento_to_no_target", {{0, {1, 428, EFFECT_TONE_PORTAMENTO, 0xFF}}}, 100, 50, 50},
    {"sample_of_length_0_with_a_loop", {{0, {1, 428, 0, 0}}}, 0, 0, 200},
    {"offset_past_the_end_of_a_loop", {{0, {1, 113, EFFECT_SAMPLE_OFFSET, 0xFF}}}, 100, 10, 90},
    {"offset_far_past_a_tiny_loop", {{0, {1, 113, EFFECT_SAMPLE_OFFSET, 0xFF}}}, 8, 2, 6},
    {"one_byte_sample", {{0, {1, 113, 0, 0}}}, 1, 0, 0},
    {"speed_0_then_break",
     {{0, {1, 428, EFFECT_SPEED_OR_TEMPO, 0x00}}, {1, {0, 0, EFFECT_PATTERN_BREAK, 0x00}}},
     100,
     0,
     0},
    {"retrigger_every_tick", {{0, {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_RETRIGGER, 1)}}}, 100, 0, 0},
    {"loop_count_without_end_marker",
     {{5, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 15)}}},
     100,
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, Hostile, testing::ValuesIn(kHostile), CaseName());

// The fixed part of a module with samples and patterns, cut at every
// interesting place: the loader leaves zeros where the file ended.
class Truncated : public testing::TestWithParam<int> {};

TEST_P(Truncated, PlaysWhatIsThere)
{
    ModBuilder mod;
    mod.songLength = 2;
    mod.orders[1] = 1;
    mod.sample(1).data = flat(600, 40);
    mod.sample(1).repeatPos = 100;
    mod.sample(1).repeatLen = 500;
    mod.sample(2).data = flat(300, -40);
    for (int r = 0; r < 64; ++r)
        mod.cell(r % 2, r, r % 4) = {static_cast<std::uint8_t>(1 + r % 2), 428, EFFECT_VIBRATO, 0x44};
    std::vector<std::uint8_t> bytes = mod.bytes();
    bytes.resize(std::min(bytes.size(), static_cast<size_t>(GetParam())));
    PlayerHarness h;
    h.play(bytes);
    EXPECT_TRUE(playAtMost(h, 400));
}

INSTANTIATE_TEST_SUITE_P(At, Truncated,
                         testing::Values(0, 1, 20, 42, 949, 950, 951, 1080, 1084, 1500, 2108, 3132, 3300, 3731));

TEST(BadModule, EveryOrderNamingTheHighestPattern)
{
    ModBuilder mod;
    mod.songLength = 127;
    for (int i = 0; i < 128; ++i)
        mod.orders[i] = 255;
    mod.cell(255, 0, 0) = {0, 0, EFFECT_PATTERN_BREAK, 0x63};  // row 0, then row 63 of the next position
    const std::vector<std::uint8_t> bytes = mod.bytes();
    EXPECT_EQ(1084u + 256u * 1024u, bytes.size());
    PlayerHarness h;
    h.play(bytes);
    EXPECT_TRUE(playAtMost(h, 1000));
    EXPECT_EQ(127u, h.rows.size());
}

TEST(BadModule, SongLengthZeroPlaysOneRow)
{
    ModBuilder mod;
    mod.songLength = 0;
    PlayerHarness h;
    h.play(mod);
    EXPECT_TRUE(playAtMost(h, 2));
    EXPECT_EQ(1u, h.rows.size());
}

}  // namespace
