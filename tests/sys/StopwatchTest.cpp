// Stopwatch and the millisecond clock.
#include "sys/core/Stopwatch.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

namespace {

// Takes Stopwatch through its zero state, start, stop, reset, add and ordering, and checks the
// millisecond clock against gettimeofday. While a watch runs, wall holds the clock reading of its
// start; stop replaces it with the elapsed milliseconds. Tests that sleep set a tight lower bound
// and only a loose upper one, because a busy machine may wake a thread late.
void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(Stopwatch, NewAndResetAreZero)
{
    Stopwatch watch;
    EXPECT_EQ(0u, watch.wall);
    EXPECT_EQ(0u, watch.ticks);
    EXPECT_EQ(0u, watch.count);
    watch.start();
    watch.reset();
    EXPECT_EQ(0u, watch.wall);
    EXPECT_EQ(0u, watch.ticks);
    EXPECT_EQ(0u, watch.count);
}

TEST(Stopwatch, StopWithoutStartChangesNothing)
{
    Stopwatch watch;
    EXPECT_EQ(0u, watch.stop());
    EXPECT_EQ(0u, watch.wall);
    EXPECT_EQ(0u, watch.ticks);
    EXPECT_EQ(0u, watch.count);
}

TEST(Stopwatch, MeasuresASleep)
{
    Stopwatch watch;
    EXPECT_EQ(0, watch.start());
    EXPECT_EQ(1u, watch.count);
    sleep_ms(50);
    watch.stop();
    EXPECT_GE(watch.wall, 49u);  // whole milliseconds at both ends
    EXPECT_LT(watch.wall, 5000u);
    EXPECT_EQ(1u, watch.count);
}

TEST(Stopwatch, CountsProcessorTicksOfBusyWork)
{
    Stopwatch watch;
    watch.start();
    // volatile keeps the compiler from dropping the additions, so the loop has real work to do
    // until the deadline.
    volatile double sink = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    while (std::chrono::steady_clock::now() < until)
        sink = sink + 1.0;
    const std::uint32_t ticks = watch.stop();
    EXPECT_EQ(ticks, watch.ticks);
    EXPECT_GT(watch.ticks, 0u);
}

TEST(Stopwatch, AddSumsAllFields)
{
    Stopwatch first;
    Stopwatch second;
    first.start();
    sleep_ms(50);
    first.stop();
    second.start();
    sleep_ms(50);
    second.stop();
    Stopwatch total;
    total.add(first);
    total.add(second);
    EXPECT_EQ(2u, total.count);
    EXPECT_EQ(first.wall + second.wall, total.wall);
    EXPECT_EQ(first.ticks + second.ticks, total.ticks);
    // Each 50 ms sleep may measure as 49, since both clock readings are cut to whole milliseconds:
    // 2 * 49 = 98.
    EXPECT_GE(total.wall, 98u);
}

TEST(Stopwatch, OrderedByWallAsUnsigned)
{
    Stopwatch small;
    small.wall = 1;
    Stopwatch large;
    // As a signed 32-bit number this would be negative and sort before 1.
    large.wall = 0x80000000u;
    EXPECT_TRUE(small < large);
    EXPECT_FALSE(large < small);
    EXPECT_FALSE(small < small);
}

// Elapsed times are differences modulo 2^32, right across a wrap of the clock.
TEST(Stopwatch, ElapsedTimeAcrossTheWrap)
{
    Stopwatch watch;
    watch.start();
    const std::uint32_t started = watch.wall;
    // With started = 40, wall becomes 4294967236; a stop at 45 then yields 45 - 4294967236 = 105
    // modulo 2^32.
    watch.wall = started - 100u;  // as if started 100 ms earlier, before a wrap when started < 100
    watch.stop();
    EXPECT_GE(watch.wall, 100u);
    EXPECT_LT(watch.wall, 5100u);
}

TEST(Stopwatch, NowMillisecondsIsEpochMillisecondsModulo32Bits)
{
    timeval before;
    gettimeofday(&before, nullptr);
    const std::uint32_t now = now_milliseconds();
    const std::uint32_t expected = static_cast<std::uint32_t>(static_cast<std::uint64_t>(before.tv_sec) * 1000u
                                                              + static_cast<std::uint64_t>(before.tv_usec / 1000));
    // The reference was read first, so the difference is the time between the two readings:
    // expected 4294967295 and now 4 give 5.
    EXPECT_LT(now - expected, 1000u);  // modulo 2^32: never "negative"
}

}  // namespace
