// Seeded randomness for the data generator: a SplitMix64 sequence and hashed
// gradient noise. Everything follows from the seeds written in the code, so every
// run draws the same stars, dust and nebulae. A Random belongs to one thread;
// the noise functions keep no state and may run on any number at once.
#ifndef QB_MAKE_ASSETS_RANDOM_H
#define QB_MAKE_ASSETS_RANDOM_H

#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed) : _state(seed) {}

    uint64_t next();
    // Uniform in [0, 1).
    float uniform();
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t _state;
};

// Smooth noise in [0, 1] over the plane, with features about one unit across;
// the seed chooses the field.
float smoothNoise(float x, float y, uint32_t seed);
// Fractal sum of `octaves` layers of smooth noise, each twice as fine and half as strong.
float fractalNoise(float x, float y, uint32_t seed, int octaves);

#endif
