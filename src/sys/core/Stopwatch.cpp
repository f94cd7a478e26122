// Stopwatch: reading the wall and processor clocks. A plain value; any
// thread, no locking.
#include "sys/core/Stopwatch.h"

#include <sys/time.h>

#include <ctime>

// A measurement runs start, stop, then add to sum it into another stopwatch; wall and ticks hold
// clock readings first and differences afterwards.
std::uint32_t now_milliseconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u
                                      + static_cast<std::uint64_t>(now.tv_usec / 1000));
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
    ticks = static_cast<std::uint32_t>(std::clock());
    wall = now_milliseconds();
    return 0;
}

std::uint32_t Stopwatch::stop()
{
    // A zero wall marks a stopwatch that is not started.
    if (wall == 0)
        return 0;
    // Unsigned subtraction survives the wrap: from 4294967290 to 10 gives 16.
    wall = now_milliseconds() - wall;
    ticks = static_cast<std::uint32_t>(std::clock()) - ticks;
    return ticks;
}

void Stopwatch::add(const Stopwatch& other)
{
    count += other.count;
    wall += other.wall;
    ticks += other.ticks;
}
