// Seeded randomness for the data generator.
#include "Random.h"

#include <cmath>
#include <vector>

uint64_t Random::next()
{
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Random::uniform()
{
    return float(next() >> 40) / float(1ull << 24);
}

namespace {

float lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

struct Vec {
    float x, y;
};

float fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

float smoothNoise(float x, float y, uint32_t seed)
{
    // Gradient noise: a hashed unit gradient at each lattice point, blended with
    // the quintic fade; it has no axis-aligned ridges, unlike plain value noise.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float rx = x - fx, ry = y - fy;
    static const std::vector<Vec> directions = [] {
        std::vector<Vec> d(256);
        for (size_t i = 0; i < d.size(); ++i) {
            const float angle = 6.2831853f * float(i) / 256.0f;
            d[i] = {std::cos(angle), std::sin(angle)};
        }
        return d;
    }();
    auto corner = [&](int cx, int cy) {
        const Vec& g = directions[size_t(lattice(ix + cx, iy + cy, seed) * 255.99f)];
        return g.x * (rx - float(cx)) + g.y * (ry - float(cy));
    };
    const float u = fade(rx), v = fade(ry);
    const float a = corner(0, 0), b = corner(1, 0), c = corner(0, 1), d = corner(1, 1);
    const float value = (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
    return 0.5f + value * 0.7071f;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves)
{
    // Each octave turned and shifted against the others, so that their lattices
    // never line up into a visible grid.
    const float c = 0.8f, s = 0.6f;
    float sum = 0, weight = 0, amplitude = 1, scale = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude
               * smoothNoise(x * scale + 17.31f * float(i), y * scale + 9.71f * float(i), seed + uint32_t(i) * 101u);
        const float turnedX = c * x - s * y, turnedY = s * x + c * y;
        x = turnedX;
        y = turnedY;
        weight += amplitude;
        amplitude *= 0.5f;
        scale *= 2.03f;
    }
    return sum / weight;
}
