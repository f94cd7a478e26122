// Stopwatch: wall milliseconds, processor ticks and a count; carried by every
// call-stack entry and summed into the call timings. A plain value.
#ifndef QB_SYS_CORE_STOPWATCH_H
#define QB_SYS_CORE_STOPWATCH_H

#include <cstdint>

// Seconds since the epoch x 1000 + the current second's milliseconds, as an
// unsigned 32-bit value: it wraps about every 49.7 days, and differences taken
// modulo 2^32 stay right across one wrap.
std::uint32_t now_milliseconds();

struct Stopwatch {
    std::uint32_t wall = 0;   // start time while running, elapsed ms after stop
    std::uint32_t ticks = 0;  // processor clock at start, elapsed ticks after stop
    std::uint32_t count = 0;  // number of starts

    void reset();
    // Counts one start and notes the clocks; returns 0.
    int start();
    // Turns the start clocks into elapsed values and returns the elapsed ticks;
    // a stopwatch that was never started returns 0 and stays as it is. Meant to
    // follow start once: a second stop gives meaningless values.
    std::uint32_t stop();
    void add(const Stopwatch& other);
    bool operator<(const Stopwatch& other) const { return wall < other.wall; }
};

#endif
