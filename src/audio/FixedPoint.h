// The 20.12 fixed-point format of every audio position and step: the upper
// 20 bits are a byte index into a sample, the lower 12 bits a fraction of a
// byte. A step is the distance one output sample moves a position. Named
// once here for the mixer, the module player, its mixing loop and the tests.
// Constants and pure functions only; any thread.
#ifndef QB_AUDIO_FIXEDPOINT_H
#define QB_AUDIO_FIXEDPOINT_H

#include <cstdint>

constexpr int FIXED_SHIFT = 12;
// One byte: the step that reads one sample byte per output sample.
constexpr std::uint32_t FIXED_ONE = 1u << FIXED_SHIFT;
constexpr std::uint32_t FIXED_FRACTION_MASK = FIXED_ONE - 1;

// A byte index or count as a position or distance.
constexpr std::uint32_t toFixed(std::uint32_t bytes)
{
    return bytes << FIXED_SHIFT;
}

// The byte a position lies in.
constexpr std::uint32_t fixedByte(std::uint32_t position)
{
    return position >> FIXED_SHIFT;
}

// The byte of a position that may have been moved below 0 (a filter tap
// half a step before the first byte wraps round): negative then.
constexpr std::int32_t fixedByteSigned(std::uint32_t position)
{
    return static_cast<std::int32_t>(position) >> FIXED_SHIFT;
}

constexpr std::uint32_t fixedFraction(std::uint32_t position)
{
    return position & FIXED_FRACTION_MASK;
}

// The step that plays rate sample bytes per second at the output frequency,
// rounded down; the product is taken in 64 bits, so any rate fits.
constexpr std::uint32_t fixedStep(std::uint32_t rate, std::uint32_t frequency)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(rate) << FIXED_SHIFT) / frequency);
}

#endif
