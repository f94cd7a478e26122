// The fast track-mixing loop against the plain definition: mixSpan must give
// exactly what filteredSampleAt, the division by 64 and addClamped give byte
// by byte, with either way of reading the filter table (byte shuffles and
// single reads), over random and chosen samples, positions, steps, volumes
// and output contents; and a whole song renders the same bytes either way.
#include "audio/TrackMixer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PlayerFixture.h"
#include "audio/FixedPoint.h"
#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "audio/ModTables.h"

namespace {

// The ways of reading the table this processor can run.
std::vector<TableReads> runnableReads()
{
    std::vector<TableReads> reads{TableReads::Single};
    if (shuffledReadsSupported())
        reads.push_back(TableReads::Shuffled);
    return reads;
}

const char* readsName(TableReads reads)
{
    return reads == TableReads::Shuffled ? "shuffled" : "single";
}

// Leaves the table reads as the process chose them.
class TrackMixer : public testing::Test {
protected:
    void TearDown() override { useTableReads(shuffledReadsSupported() ? TableReads::Shuffled : TableReads::Single); }
};

struct Span {
    std::vector<std::int8_t> bytes;
    std::uint32_t pos;
    std::uint32_t step;
    int n;
    int volume;
    std::vector<std::int8_t> out;
};

// mixSpan with the table and with the plain formula (no table) both equal
// the definition, and return the position after the span.
void expectDefinition(const Span& s, const std::string& what)
{
    SampleInfo sample = {};
    sample.len = static_cast<std::uint32_t>(s.bytes.size());
    sample.data = const_cast<std::int8_t*>(s.bytes.data());
    std::vector<std::int8_t> table(s.bytes.size() * FILTER_TAPS);
    buildFilterTable(sample, table.data());

    std::vector<std::int8_t> expected = s.out;
    std::uint32_t p = s.pos;
    for (int i = 0; i < s.n; ++i, p += s.step)
        Mixer::addClamped(&expected[static_cast<size_t>(i)], (filteredSampleAt(sample, p, s.step) * s.volume) / 64);

    std::vector<std::int8_t> fast = s.out;
    EXPECT_EQ(p, mixSpan(fast.data(), s.n, s.pos, s.step, sample, table.data(), s.volume)) << what;
    std::vector<std::int8_t> plain = s.out;
    EXPECT_EQ(p, mixSpan(plain.data(), s.n, s.pos, s.step, sample, nullptr, s.volume)) << what;
    ASSERT_EQ(expected, fast) << what;
    ASSERT_EQ(expected, plain) << what;
}

std::vector<std::int8_t> randomBytes(std::mt19937& random, size_t n)
{
    std::vector<std::int8_t> bytes(n);
    for (std::int8_t& b : bytes)
        b = static_cast<std::int8_t>(random() % 256);
    return bytes;
}

TEST_F(TrackMixer, RandomSpansEqualThePlainFormula)
{
    // Around one byte per output and around the limit of the table's steps.
    const std::uint32_t one = FIXED_ONE;
    const std::uint32_t limit = TABLE_STEP_LIMIT;
    const std::uint32_t steps[] = {1,       700,  1539,      one / 2, one - 1,   one,
                                   one + 1, 6100, limit - 1, limit,   limit + 1, 30000};
    for (TableReads reads : runnableReads()) {
        ASSERT_TRUE(useTableReads(reads));
        std::mt19937 random(20261220);
        for (int round = 0; round < 3000; ++round) {
            Span s;
            s.bytes = randomBytes(random, 1 + random() % 300);
            s.step = steps[random() % (sizeof steps / sizeof steps[0])];
            const std::uint32_t end = toFixed(static_cast<std::uint32_t>(s.bytes.size()));
            s.pos = static_cast<std::uint32_t>(random() % end);
            s.n = static_cast<int>(std::min<std::uint32_t>((end - s.pos - 1) / s.step + 1, 100));
            s.volume = static_cast<int>(random() % 65);
            s.out = randomBytes(random, static_cast<size_t>(s.n));
            expectDefinition(s, std::string(readsName(reads)) + " round " + std::to_string(round) + " length "
                                    + std::to_string(s.bytes.size()) + " pos " + std::to_string(s.pos) + " step "
                                    + std::to_string(s.step) + " volume " + std::to_string(s.volume));
        }
    }
}

// Spans at the edges of the loops' cases: samples just below, at and above
// the 16 bytes one shuffle fetches, spans from the first and up to the last
// byte, span lengths around multiples of 16, steps at the limits of the
// narrow (below one byte), wide (below two) and plain cases, and volumes at
// their ends, over outputs that saturate.
TEST_F(TrackMixer, EdgeSpansEqualThePlainFormula)
{
    const int lengths[] = {1, 2, 12, 15, 16, 17, 31, 33, 64, 1000};
    const std::uint32_t one = FIXED_ONE;
    const std::uint32_t limit = TABLE_STEP_LIMIT;
    const std::uint32_t steps[] = {1, 256, 1539, one - 2, one - 1, one, one + 1, limit - 2, limit - 1, limit, 12000};
    const int volumes[] = {0, 1, 31, 63, 64};
    const int spans[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 250};
    std::mt19937 random(4096);
    for (TableReads reads : runnableReads()) {
        ASSERT_TRUE(useTableReads(reads));
        for (int length : lengths)
            for (std::uint32_t step : steps) {
                Span s;
                s.bytes = randomBytes(random, static_cast<size_t>(length));
                s.bytes[0] = -128;
                s.bytes[static_cast<size_t>(length - 1)] = 127;
                const std::uint32_t end = toFixed(static_cast<std::uint32_t>(length));
                const int volume = volumes[random() % (sizeof volumes / sizeof volumes[0])];
                for (int span : spans) {
                    // From the start, from a fraction into the first byte,
                    // and ending on the last byte.
                    const std::uint32_t last = static_cast<std::uint32_t>(
                        std::min<std::uint32_t>(static_cast<std::uint32_t>(span), (end - 1) / step + 1));
                    const std::uint32_t starts[] = {0, std::min(step / 2 + 1, end - 1), end - 1 - (last - 1) * step};
                    for (std::uint32_t pos : starts) {
                        s.pos = pos;
                        s.step = step;
                        s.n = static_cast<int>(
                            std::min<std::uint32_t>(static_cast<std::uint32_t>(span), (end - pos - 1) / step + 1));
                        s.volume = volume;
                        s.out = randomBytes(random, static_cast<size_t>(s.n));
                        for (size_t i = 0; i < s.out.size(); i += 3)
                            s.out[i] = static_cast<std::int8_t>(i % 2 ? 127 : -128);
                        expectDefinition(s, std::string(readsName(reads)) + " length " + std::to_string(length)
                                                + " step " + std::to_string(step) + " pos " + std::to_string(pos)
                                                + " n " + std::to_string(s.n) + " volume " + std::to_string(volume));
                    }
                }
            }
    }
}

TEST_F(TrackMixer, ShuffledReadsCanBeTurnedOff)
{
    EXPECT_TRUE(useTableReads(TableReads::Single));
    EXPECT_EQ(TableReads::Single, tableReadsInUse());
    EXPECT_EQ(shuffledReadsSupported(), useTableReads(TableReads::Shuffled));
    EXPECT_EQ(shuffledReadsSupported() ? TableReads::Shuffled : TableReads::Single, tableReadsInUse());
}

// A song through the whole player: a tiny looped chip sample, one of exactly
// 16 bytes, a long one, notes in every octave (steps below and above one
// byte per output), vibrato and a volume slide down to silence. Every way of
// reading the table renders the same bytes as single reads.
TEST_F(TrackMixer, ASongRendersTheSameWithEveryWayOfReading)
{
    ModBuilder mod;
    std::mt19937 random(7);
    mod.sample(1).data = randomBytes(random, 12);
    mod.sample(1).repeatPos = 0;
    mod.sample(1).repeatLen = 12;
    mod.sample(2).data = randomBytes(random, 16);
    mod.sample(2).repeatPos = 4;
    mod.sample(2).repeatLen = 12;
    mod.sample(3).data = randomBytes(random, 5000);
    mod.sample(3).repeatPos = 1000;
    mod.sample(3).repeatLen = 4000;
    mod.sample(4).data = randomBytes(random, 3000);
    for (int row = 0; row < 64; row += 2)
        for (int t = 0; t < 4; ++t) {
            const std::uint8_t number = static_cast<std::uint8_t>(1 + (row / 2 + t) % 4);
            const std::uint16_t period = periodTable[(row * 7 + t * 11) % PERIODS_PER_ROW];
            const std::uint8_t effect = t == 1 ? 0x4 : (t == 2 ? 0xA : 0x0);
            const std::uint8_t param = t == 1 ? 0x8F : (t == 2 ? 0x0F : 0x00);
            mod.cell(0, row, t) = {number, period, effect, param};
        }

    std::vector<std::vector<std::int8_t>> renders;
    for (TableReads reads : runnableReads()) {
        ASSERT_TRUE(useTableReads(reads));
        PlayerHarness h;
        h.play(mod);
        std::vector<std::int8_t> song;
        while (h.player.playing()) {
            const std::vector<std::int8_t> buffer = h.render();
            song.insert(song.end(), buffer.begin(), buffer.end());
        }
        renders.push_back(song);
    }
    ASSERT_GT(renders[0].size(), 100000u);
    for (const std::vector<std::int8_t>& render : renders)
        EXPECT_EQ(renders[0], render);
}

}  // namespace
