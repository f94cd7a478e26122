// Stopwatch: reading the wall and processor clocks. A plain value; any
// thread, no locking.
#include "sys/core/Stopwatch.h"

#include "sys/core/SystemCalls.h"

std::uint32_t now_milliseconds()
{
    return static_cast<std::uint32_t>(wall_clock_milliseconds());
}

void Stopwatch::reset()
{
    wall = 0;
    ticks = 0;
    count = 0;
}

int Stopwatch::start()
{
    ++count;
    ticks = processor_clock();
    wall = now_milliseconds();
    return 0;
}

std::uint32_t Stopwatch::stop()
{
    if (wall == 0)
        return 0;
    wall = now_milliseconds() - wall;
    ticks = processor_clock() - ticks;
    return ticks;
}

void Stopwatch::add(const Stopwatch& other)
{
    count += other.count;
    wall += other.wall;
    ticks += other.ticks;
}
