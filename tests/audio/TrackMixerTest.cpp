// The fast track-mixing loop against the plain definition: for random
// samples, positions, steps, volumes and output contents, mixSpan must give
// exactly what filteredSampleAt, the division by 64 and addClamped give byte
// by byte (the sixteen-wide path, its tail, and the plain fallback).
#include "audio/TrackMixer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"

namespace {

TEST(TrackMixer, EqualsThePlainFormula)
{
    std::mt19937 random(20261220);
    const std::uint32_t steps[] = {1, 700, 1539, 2048, 4095, 4096, 4097, 6100, 8191, 8192, 8193, 30000};
    for (int round = 0; round < 3000; ++round) {
        const int length = 1 + static_cast<int>(random() % 300);
        std::vector<std::int8_t> bytes(static_cast<size_t>(length));
        for (std::int8_t& b : bytes)
            b = static_cast<std::int8_t>(random() % 256);
        SampleInfo sample = {};
        sample.len = static_cast<std::uint32_t>(length);
        sample.data = bytes.data();
        std::vector<std::int8_t> table(static_cast<size_t>(length) * FILTER_TAPS);
        buildFilterTable(sample, table.data());

        const std::uint32_t step = steps[random() % (sizeof steps / sizeof steps[0])];
        const std::uint32_t end = sample.len * 4096u;
        const std::uint32_t pos = static_cast<std::uint32_t>(random() % end);
        const int n = static_cast<int>(std::min<std::uint32_t>((end - pos - 1) / step + 1, 100));
        const int volume = static_cast<int>(random() % 65);
        std::vector<std::int8_t> out(static_cast<size_t>(n));
        for (std::int8_t& b : out)
            b = static_cast<std::int8_t>(random() % 256);

        std::vector<std::int8_t> expected = out;
        std::uint32_t p = pos;
        for (int i = 0; i < n; ++i, p += step)
            Mixer::addClamped(&expected[static_cast<size_t>(i)],
                              (ModPlayer::filteredSampleAt(sample, p, step) * volume) / 64);

        std::vector<std::int8_t> fast = out;
        EXPECT_EQ(p, mixSpan(fast.data(), n, pos, step, sample, table.data(), volume));
        std::vector<std::int8_t> plain = out;
        EXPECT_EQ(p, mixSpan(plain.data(), n, pos, step, sample, nullptr, volume));
        ASSERT_EQ(expected, fast) << "round " << round << " length " << length << " pos " << pos << " step "
                                  << step << " volume " << volume;
        ASSERT_EQ(expected, plain) << "round " << round;
    }
}

}  // namespace
