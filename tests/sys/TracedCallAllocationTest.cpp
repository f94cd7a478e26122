// A traced call that repeats allocates nothing once its call-stack entries
// exist: the audio thread enters and leaves methods for every buffer and must
// not allocate there. And a guard that has no memory for its exit line still
// leaves its call. Global operator new is replaced in this file (and so in the
// whole suite) to count allocations; it counts and hands on to malloc, and
// fails while a test of this file asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Probes.h"
#include "sys/core/TracedCall.h"
#include "support/OutputCapture.h"

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_out_of_memory{false};

void* counted_allocation(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_out_of_memory.load(std::memory_order_relaxed))
        throw std::bad_alloc();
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

// The same calls made by guards.
void one_guarded_round(Probe& player, Mixer& mixer)
{
    const TracedCall tick(player, "handleTick", "src/audio/ModPlayer.cpp", 10);
    const TracedCall mix(mixer, "mix", "src/audio/Mixer.cpp", 20);
    const TracedCall note(player, "handleNote", "src/audio/ModPlayer.cpp", 30);
}

TEST(TracedCallAllocation, RepeatedCallsAllocateNothingAfterWarmUp)
{
    struct Row {
        const char* name;
        void (*round)(Probe&, Mixer&);
    };
    for (const Row& row : {Row{"enter_and_leave", one_round}, Row{"guards", one_guarded_round}}) {
        Probe player("player");
        Mixer mixer("mixer");
        row.round(player, mixer);  // makes the thread record and the entries

        const long before = g_allocations.load();
        for (int round = 0; round < 1000; ++round)
            row.round(player, mixer);
        EXPECT_EQ(0, g_allocations.load() - before) << row.name;
        EXPECT_TRUE(call_stack().empty()) << row.name;
    }
}

// The exit line and the call timing need memory; without it the guard drops
// them and still leaves its call, handing its level back, rather than letting
// an exception out of a destructor.
TEST(TracedCallAllocation, GuardWithoutMemoryStillLeavesItsCall)
{
    Probe caller("caller");
    NamedProbe probe("TimedWithoutMemory", "probe");
    const int level = Abortable::DEBUG_TRACE_CALLS | Abortable::DEBUG_TIME_CALLS;
    caller.enter("outer", "t.cpp", 1);
    OutputCapture out(stdout);
    {
        const TracedCall traced(probe, "run", "t.cpp", 2);
        probe.set_debug_level(level);
        g_out_of_memory = true;
    }
    g_out_of_memory = false;
    ASSERT_EQ(1, call_stack().depth());
    EXPECT_EQ(level, call_stack().innermost().m_debug_level);
    for (const Abortable::CallTiming& timing : Abortable::total_call_timings())
        EXPECT_FALSE(timing.class_name == "TimedWithoutMemory" && std::strcmp(timing.function_name, "run") == 0);
    EXPECT_EQ(prefix() + "probe(TimedWithoutMemory)::set_debug_level: exit (tl=0x11000)\n", out.text());
    caller.leave("t.cpp", 3);
}

// The counter does count: a sanity check of the replacement itself.
TEST(TracedCallAllocation, CounterSeesAllocations)
{
    const long before = g_allocations.load();
    const MyString text("counted");
    EXPECT_LE(1, g_allocations.load() - before);
}

}  // namespace
