// The audio thread allocates nothing in steady state, the traced calls
// (handleTick, handleEffect) included. This file replaces the global
// allocation operators of the audio suite's executable to count them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PlayerFixture.h"
#include "audio/ModEffectNumbers.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

// The replaced operators pair malloc with free themselves; the compiler's
// check for mismatched pairs does not know that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(Allocation, NoneOnTheAudioPathInSteadyState)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.songLength = 2;
    mod.orders[1] = 1;
    mod.sample(1).data = flat(3000, 40);
    mod.sample(1).repeatPos = 1000;
    mod.sample(1).repeatLen = 2000;
    mod.sample(2).data = flat(800, -30);
    // Every handled effect family, on all tracks, rows that loop for ever.
    const ModNote notes[] = {
        {1, 428, EFFECT_ARPEGGIO, 0x47},
        {2, 214, EFFECT_SLIDE_UP, 0x02},
        {1, 320, EFFECT_SLIDE_DOWN, 0x01},
        {2, 160, EFFECT_TONE_PORTAMENTO, 0x04},
        {1, 428, EFFECT_VIBRATO, 0x48},
        {0, 0, EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE, 0x11},
        {0, 0, EFFECT_VIBRATO_VOLUME_SLIDE, 0x21},
        {1, 254, EFFECT_SAMPLE_OFFSET, 0x01},
        {0, 0, EFFECT_VOLUME_SLIDE, 0x12},
        {1, 302, EFFECT_SET_VOLUME, 0x30},
        {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 2)},
        {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_RETRIGGER, 2)},
        {2, 339, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_CUT, 3)},
        {1, 381, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 1)},
        {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_VOLUME_UP, 1)},
        {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_DELAY, 1)},
    };
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 64; ++r)
            for (int t = 0; t < 4; ++t)
                mod.cell(p, r, t) = notes[(r * 4 + t + p) % 16];
    mod.cell(0, 0, 3) = {1, 428, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 0)};
    mod.cell(1, 63, 3) = {0, 0, EFFECT_POSITION_JUMP, 0x00};  // back to the start: never ends
    mod.cell(0, 32, 2) = {0, 0, EFFECT_SPEED_OR_TEMPO, 0x03};
    mod.cell(1, 10, 2) = {0, 0, EFFECT_SPEED_OR_TEMPO, 0x90};
    h.rows.reserve(100000);  // the harness's own record of rows
    h.play(mod);
    std::vector<std::int8_t> buffer(2048);
    for (int i = 0; i < 20; ++i)
        h.audio.render(reinterpret_cast<Uint8*>(buffer.data()), 2048);
    const long before = g_allocations.load();
    for (int i = 0; i < 200; ++i)
        h.audio.render(reinterpret_cast<Uint8*>(buffer.data()), 2048);
    const long during = g_allocations.load() - before;
    EXPECT_TRUE(h.player.playing());
    EXPECT_GT(h.rows.size(), 64u + 20u) << "the song went round";
    EXPECT_EQ(0, during) << "allocations in 200 callbacks";
}

}  // namespace
