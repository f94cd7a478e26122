// The star fields behind the title. The looping field is a fixed sky of about
// 1300 stars, denser along a faint band of the galaxy, over dim nebulae; every
// star twinkles with a whole number of periods per loop and a few glints flare
// and die away, so the last frame flows into the first. The one-shot transition
// is the arrival from a warp jump: the stars rush out from the middle of the
// window as radial streaks that shorten and settle exactly where the looping
// sky has them, the nebulae fading in; its last frame is the sky one frame
// before the loop's first.
#include "Art.h"
#include "ArtConstants.h"
#include "raster/Parallel.h"
#include "raster/Random.h"

#include <algorithm>
#include <cmath>

namespace {

const int kLoopFrames = 24;
const int kTransitionFrames = 16;
const Vec2 kWarpCentre{352, 228};

struct Star {
    Vec2 at;
    Color color;
    float flux;     // total light
    float sigma;    // spread of its image
    float twinkle;  // depth of the twinkling
    float phase;    // of the twinkling, in periods
    int rate;       // twinkling periods per loop
    bool spikes;    // bright enough for diffraction spikes
};

struct Glint {
    Vec2 at;
    float peak;  // time of its brightest moment, as a fraction of the loop
    float size;
};

// Closeness to the galaxy's band, which crosses the sky from lower left to upper right.
float band(Vec2 p)
{
    const Vec2 a{-40, 470}, b{760, 40};
    const Vec2 n = normalized(Vec2{-(b - a).y, (b - a).x});
    const float d = dot(p - a, n);
    return std::exp(-d * d / (2 * 95.0f * 95.0f));
}

Color starColor(float t)
{
    if (t < 0.12f) {
        return hex(0xffc890);
    }
    if (t < 0.35f) {
        return hex(0xfff0d8);
    }
    if (t < 0.72f) {
        return hex(0xf4f6ff);
    }
    return hex(0xb8ccff);
}

std::vector<Star> sky()
{
    Random random(0x5EED57A25ull);
    std::vector<Star> stars;
    while (stars.size() < 1300) {
        const Vec2 at{random.range(0, kScreenSize.width), random.range(0, kScreenSize.height)};
        if (random.uniform() > 0.3f + 0.7f * band(at)) {
            continue;
        }
        Star s;
        s.at = at;
        const float u = random.uniform();
        s.flux = 0.18f + 2.6f * std::pow(u, 7.0f);
        s.color = starColor(random.uniform());
        s.sigma = 0.42f + 0.22f * std::min(s.flux, 1.5f);
        s.twinkle = random.range(0.15f, 0.55f);
        s.phase = random.uniform();
        s.rate = 1 + int(random.uniform() * 3);
        s.spikes = s.flux > 1.6f;
        stars.push_back(s);
    }
    return stars;
}

// Stars that the warp carries past the window: their places lie outside it,
// so they show only as streaks, and the rush fills the whole window instead
// of a shrunken copy of the sky.
std::vector<Star> passingStars()
{
    Random random(0xFA57B1ull);
    std::vector<Star> stars;
    while (stars.size() < 14000) {
        const Vec2 at{random.range(-1.6f * kScreenSize.width, 2.6f * kScreenSize.width),
                      random.range(-1.6f * kScreenSize.height, 2.6f * kScreenSize.height)};
        if (at.x >= 0 && at.y >= 0 && at.x < kScreenSize.width && at.y < kScreenSize.height) {
            continue;
        }
        Star s;
        s.at = at;
        s.flux = 0.2f + 0.9f * std::pow(random.uniform(), 4.0f);
        s.color = starColor(random.uniform());
        s.sigma = 0.5f;
        s.twinkle = 0;
        s.phase = 0;
        s.rate = 1;
        s.spikes = false;
        stars.push_back(s);
    }
    return stars;
}

std::vector<Glint> glints()
{
    Random random(0x611D75ull);
    std::vector<Glint> all;
    for (int i = 0; i < 9; ++i) {
        all.push_back({{random.range(20, kScreenSize.width - 20), random.range(20, kScreenSize.height - 20)},
                       float(i) / 9 + random.range(0, 0.05f),
                       random.range(5, 10)});
    }
    return all;
}

// The error function from a table: stars need millions of its values.
float tableErf(float x)
{
    static const std::vector<float> table = [] {
        std::vector<float> t(4097);
        for (size_t i = 0; i < t.size(); ++i) {
            t[i] = std::erf(-4.0f + 8.0f * float(i) / 4096.0f);
        }
        return t;
    }();
    const float at = (std::clamp(x, -4.0f, 4.0f) + 4.0f) * 512.0f;
    const size_t i = std::min(size_t(at), size_t(4095));
    return lerp(table[i], table[i + 1], at - float(i));
}

// The share of a Gaussian of spread sigma centred at c that falls on [x, x + 1).
float cellShare(float x, float c, float sigma)
{
    const float k = 1 / (sigma * std::sqrt(2.0f));
    return 0.5f * (tableErf((x + 1 - c) * k) - tableErf((x - c) * k));
}

// Adds a point of light: a Gaussian image integrated over each pixel.
void splat(Canvas& c, Vec2 p, Color color, float flux, float sigma)
{
    const int reach = int(std::ceil(sigma * 3));
    const int px = int(std::floor(p.x)), py = int(std::floor(p.y));
    if (px + reach < 0 || py + reach < 0 || px - reach >= kScreenSize.width || py - reach >= kScreenSize.height) {
        return;
    }
    float wx[64], wy[64];
    const int span = std::min(2 * reach + 1, 64);
    for (int i = 0; i < span; ++i) {
        wx[i] = cellShare(float(px - reach + i), p.x, sigma);
        wy[i] = cellShare(float(py - reach + i), p.y, sigma) * flux;
    }
    for (int j = 0; j < span; ++j) {
        for (int i = 0; i < span; ++i) {
            const float w = wx[i] * wy[j];
            if (w > 1e-4f) {
                c.add(px - reach + i, py - reach + j, color * w);
            }
        }
    }
}

// Thin horizontal and vertical rays fading with distance, as a telescope shows
// its brightest stars.
void spikes(Canvas& c, Vec2 p, Color color, float strength, float reach)
{
    const int px = int(std::floor(p.x)), py = int(std::floor(p.y));
    const int r = int(reach * 3);
    for (int k = -r; k <= r; ++k) {
        const float fall = strength * std::exp(-std::fabs(float(k)) / reach);
        if (fall < 2e-3f) {
            continue;
        }
        for (int w = -1; w <= 1; ++w) {
            const float across = cellShare(float(py + w), p.y, 0.45f);
            c.add(px + k, py + w, color * (fall * across));
            const float across2 = cellShare(float(px + w), p.x, 0.45f);
            c.add(px + w, py + k, color * (fall * across2));
        }
    }
}

Canvas nebulae()
{
    Canvas c(kScreenSize.width, kScreenSize.height);
    parallelFor(kScreenSize.height, [&c](int y) {
        for (int x = 0; x < kScreenSize.width; ++x) {
            const Vec2 p{float(x), float(y)};
            // Warped fractal clouds, two hues, cut by darker dust lanes.
            const float wx = p.x + 90 * (fractalNoise(p.x / 260, p.y / 260, 11, 3) - 0.5f);
            const float wy = p.y + 90 * (fractalNoise(p.x / 260 + 7.3f, p.y / 260, 12, 3) - 0.5f);
            const float violet = smoothstep(0.42f, 0.82f, fractalNoise(wx / 170, wy / 170, 21, 5));
            const float teal = smoothstep(0.48f, 0.86f, fractalNoise(wx / 140 + 3.1f, wy / 140, 31, 5));
            const float dust = smoothstep(0.5f, 0.75f, fractalNoise(wx / 90, wy / 90, 41, 4));
            const float glow = 0.35f + 0.65f * band(p);
            Color cloud = hex(0x3c1460) * (violet * 0.55f) + hex(0x0c3c58) * (teal * 0.5f)
                          + hex(0x1a1440) * (glow * 0.35f);
            cloud = cloud * (glow * (1 - 0.6f * dust));
            const float sky = float(y) / kScreenSize.height;
            c.at(x, y) = cloud + mix(hex(0x01010a), hex(0x04020c), sky);
        }
    });
    return c;
}

// Light along a line from tail to head, growing brighter toward the head.
void streak(Canvas& c, Vec2 tail, Vec2 head, Color color, float flux, float sigma)
{
    // Only the part inside the window (and a margin for the blur) is drawn.
    float k0 = 0, k1 = 1;
    const Vec2 d = head - tail;
    const float margin = 4;
    const float lo[2] = {-margin, -margin}, hi[2] = {kScreenSize.width + margin, kScreenSize.height + margin};
    const float p[2] = {tail.x, tail.y}, v[2] = {d.x, d.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(v[axis]) < 1e-6f) {
            if (p[axis] < lo[axis] || p[axis] > hi[axis]) {
                return;
            }
            continue;
        }
        float a = (lo[axis] - p[axis]) / v[axis], b = (hi[axis] - p[axis]) / v[axis];
        if (a > b) {
            std::swap(a, b);
        }
        k0 = std::max(k0, a);
        k1 = std::min(k1, b);
    }
    if (k0 >= k1) {
        return;
    }
    const float len = length(d);
    const int steps = std::max(1, int(len * 2));
    for (int i = int(std::floor(k0 * float(steps))); i < int(std::ceil(k1 * float(steps))); ++i) {
        const float k = float(i) / float(steps);
        splat(c, lerp(tail, head, k), color, flux * 0.22f * (0.1f + 0.9f * k * k), sigma);
    }
}

// How far the warp has brought the stars: 0 at the jump's end, 1 settled.
struct Warp {
    float head = 1;     // fraction of the way from the centre to each star's place
    float tail = 1;     // the same for the end of its streak
    float settled = 1;  // halos, spikes and glints fade in with it
};

// The sky at the given frame of the loop (any integer; the loop's period is
// kLoopFrames), the stars placed as the warp has them.
void drawSky(Canvas& c, const std::vector<Star>& stars, const std::vector<Glint>& sparks, int frame,
             const Warp& warp = Warp())
{
    const float t = float(((frame % kLoopFrames) + kLoopFrames) % kLoopFrames) / kLoopFrames;
    const Color warpTint = hex(0xa8c8ff);
    for (const Star& s : stars) {
        const float m = 1 + s.twinkle * std::sin(2 * kPi * (float(s.rate) * t + s.phase));
        const Vec2 way = s.at - kWarpCentre;
        const Vec2 head = kWarpCentre + way * warp.head, tail = kWarpCentre + way * warp.tail;
        const Color color = mix(warpTint, s.color, warp.settled);
        if (length(head - tail) > 0.5f) {
            streak(c, tail, head, color, s.flux * m, s.sigma);
        }
        splat(c, head, color, s.flux * m, s.sigma);
        if (s.spikes && warp.settled > 0) {
            splat(c, head, color, s.flux * m * 0.35f * warp.settled, 2.4f);
            spikes(c, head, color, 0.12f * s.flux * m * warp.settled, 2.5f + 2.0f * m);
        }
    }
    for (const Glint& g : sparks) {
        float d = std::fabs(t - g.peak);
        d = std::min(d, 1 - d);
        const float e = warp.settled * std::pow(std::max(0.0f, std::cos(kPi * std::min(d / 0.12f, 0.5f))), 2.0f);
        if (e > 0.01f) {
            splat(c, g.at, hex(0xe8f4ff), 1.4f * e, 0.6f);
            splat(c, g.at, hex(0x9fc8ff), 0.7f * e, 2.2f);
            spikes(c, g.at, hex(0xe8f4ff), 0.3f * e, g.size * e);
        }
    }
}

// A soft round light, for the flash of the jump.
void bloom(Canvas& c, Vec2 at, Color color, float strength, float radius)
{
    const int r = int(radius * 4);
    for (int y = int(at.y) - r; y <= int(at.y) + r; ++y) {
        for (int x = int(at.x) - r; x <= int(at.x) + r; ++x) {
            const float d = length(Vec2{float(x) + 0.5f, float(y) + 0.5f} - at) / radius;
            c.add(x, y, color * (strength * std::exp(-d * d * 0.5f) * clamp01(4 - d)));
        }
    }
}

Canvas composed(const Canvas& background, float backgroundLevel)
{
    Canvas c(kScreenSize.width, kScreenSize.height);
    for (int y = 0; y < kScreenSize.height; ++y) {
        for (int x = 0; x < kScreenSize.width; ++x) {
            c.at(x, y) = background.at(x, y) * backgroundLevel;
        }
    }
    return c;
}

}  // namespace

std::vector<Canvas> starsPermanent()
{
    const std::vector<Star> stars = sky();
    const std::vector<Glint> sparks = glints();
    const Canvas background = nebulae();
    return parallelFrames(kLoopFrames, [&](int f) {
        Canvas c = composed(background, 1);
        drawSky(c, stars, sparks, f);
        return c;
    });
}

std::vector<Canvas> starsTransition()
{
    const std::vector<Star> stars = sky();
    const std::vector<Star> passing = passingStars();
    const std::vector<Glint> sparks = glints();
    const Canvas background = nebulae();
    // Stars fly out from the middle and slow down; each streak is as long as
    // the last stretch travelled. The last frame is settled: the sky as the
    // loop has it one frame before its start.
    auto reach = [](float v) { return 1 - 0.75f * std::pow(1 - std::min(v, 1.0f), 3.0f); };
    return parallelFrames(kTransitionFrames, [&](int f) {
        const float u = float(f) / float(kTransitionFrames - 1);
        Canvas c = composed(background, smoothstep(0.3f, 1.0f, u));
        const float flash = std::pow(1 - smoothstep(0.0f, 0.35f, u), 2.0f);
        if (flash > 0) {
            bloom(c, kWarpCentre, hex(0x9cc4ff), 1.6f * flash, 40 + 90 * u);
            bloom(c, kWarpCentre, hex(0xffffff), 2.5f * flash, 10 + 20 * u);
        }
        Warp warp;
        warp.head = reach(u);
        warp.tail = reach(u - 0.1f);
        warp.settled = smoothstep(0.55f, 1.0f, u);
        drawSky(c, stars, sparks, f - kTransitionFrames, warp);
        if (f < kTransitionFrames - 1) {
            drawSky(c, passing, {}, 0, warp);
        }
        return c;
    });
}
