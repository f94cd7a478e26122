// A traced call that repeats allocates nothing once its call-stack entries
// exist: the audio thread enters and leaves methods for every buffer and must
// not allocate there. Global operator new is replaced in this file (and so in
// the whole suite) to count allocations; it only counts and hands on to malloc.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Probes.h"

namespace {

std::atomic<long> g_allocations{0};

void* counted_allocation(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return counted_allocation(size);
}

void* operator new[](std::size_t size)
{
    return counted_allocation(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace {

using namespace probes;

// One buffer's worth of traced calls: a method that calls into a second
// object and back into itself, three levels deep.
void one_round(Probe& player, Mixer& mixer)
{
    player.enter("handleTick", "src/audio/ModPlayer.cpp", 10);
    mixer.enter("mix", "src/audio/Mixer.cpp", 20);
    player.enter("handleNote", "src/audio/ModPlayer.cpp", 30);
    player.leave("src/audio/ModPlayer.cpp", 31);
    mixer.leave("src/audio/Mixer.cpp", 21);
    player.leave("src/audio/ModPlayer.cpp", 11);
}

TEST(TracedCallAllocation, RepeatedCallsAllocateNothingAfterWarmUp)
{
    Probe player("player");
    Mixer mixer("mixer");
    one_round(player, mixer);  // makes the thread record and the entries

    const long before = g_allocations.load();
    for (int round = 0; round < 1000; ++round)
        one_round(player, mixer);
    EXPECT_EQ(0, g_allocations.load() - before);
}

// The counter does count: a sanity check of the replacement itself.
TEST(TracedCallAllocation, CounterSeesAllocations)
{
    const long before = g_allocations.load();
    const MyString text("counted");
    EXPECT_LE(1, g_allocations.load() - before);
}

}  // namespace
