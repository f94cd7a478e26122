// The title picture: the word QUILLBRIGHT in bevelled chrome-gold letters with
// a violet rim and a deep extrusion, arched like a banner, over a great quill
// whose nib draws a glowing swash of starlight ink beneath the word, and a
// subtitle. The program makes exact black transparent, so the background is
// exactly black and every part of the logo is drawn with colours that are not:
// its outermost edge is a dark outline antialiased onto the black.
#include "Art.h"
#include "ArtConstants.h"
#include "Lettering.h"
#include "raster/Parallel.h"

#include <algorithm>
#include <cmath>

namespace {

// The banner arch of the word: the middle stands this much higher than the ends.
const float kArch = 16;
const float kWordTop = 150;
const float kWordHeight = 104;

const int kDepth = 11;        // extrusion of the word, pixels down
const float kRim = 9.0f;      // the violet rim around the letters
const float kOutline = 2.2f;  // dark lines inside and outside the rim

float archLift(float x)
{
    const float u = (x - kScreenSize.width / 2.0f) / 350.0f;
    return kArch * (1 - u * u);
}

// ---- the quill -------------------------------------------------------------

const Vec2 kNib{92, 360};

struct Spine {
    std::vector<Vec2> points;
    std::vector<float> along;  // arc length at each point
    float total = 0;
};

Spine quillSpine()
{
    Spine s;
    s.points = bezier(kNib, {262, 332}, {470, 128}, {672, 62}, 240);
    s.along.push_back(0);
    for (size_t i = 1; i < s.points.size(); ++i) {
        s.along.push_back(s.along.back() + length(s.points[i] - s.points[i - 1]));
    }
    s.total = s.along.back();
    return s;
}

// The nearest point of the spine: arc length and signed offset (positive on the
// upper-left side).
void nearest(const Spine& s, Vec2 p, float& along, float& offset)
{
    float best = 1e30f;
    for (size_t i = 0; i + 1 < s.points.size(); ++i) {
        const Vec2 a = s.points[i], e = s.points[i + 1] - a;
        const float t = std::clamp(dot(p - a, e) / dot(e, e), 0.0f, 1.0f);
        const Vec2 q = a + e * t;
        const float d = dot(p - q, p - q);
        if (d < best) {
            best = d;
            along = s.along[i] + t * length(e);
            const Vec2 n = normalized(Vec2{e.y, -e.x});
            offset = dot(p - q, n);
        }
    }
}

// Half-width of the vane on one side at arc-length fraction q of the vane.
float vaneWidth(float q, float widest)
{
    if (q <= 0 || q >= 1) {
        return 0;
    }
    return widest * std::pow(std::sin(kPi * std::pow(q, 0.7f)), 0.55f);
}

void drawQuill(Canvas& c)
{
    const Spine spine = quillSpine();
    const float vaneStart = 0.2f;  // the bare shaft below, the vane above
    const Color outlineColor = hex(0x0b0822);
    parallelFor(kScreenSize.height, [&](int y) {
        for (int x = 0; x < kScreenSize.width; ++x) {
            const Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
            if (p.x < kNib.x - 30 || p.y > kNib.y + 30 || p.y < 20) {
                continue;
            }
            float along = 0, offset = 0;
            nearest(spine, p, along, offset);
            const float s = along / spine.total;
            const float q = (s - vaneStart) / (1 - vaneStart);
            const bool upper = offset > 0;
            const float a = std::fabs(offset);
            // Barbs sweep from the spine toward the tip: along a barb this stays
            // the same. A few barbs have parted from their neighbours, as on a
            // real feather: dark creases from the edge inward.
            const float barb = along - a * 1.25f;
            const float w = vaneWidth(q, upper ? 50.0f : 31.0f);
            float crease = 0;
            for (float split : upper ? std::vector<float>{140, 262, 350} : std::vector<float>{190, 300}) {
                crease = std::max(crease, clamp01(1 - std::fabs(barb - split) / 1.3f));
            }
            // The shaft: a tube that narrows to the cut nib.
            const float shaftRadius = s < vaneStart + 0.05f ? lerp(1.2f, 4.6f, smoothstep(0, 0.12f, s)) : 0.0f;
            const float rachis = std::max(0.6f, 3.4f * (1 - s));
            const float dVane = w > 0 ? a - w : 1e4f;
            const float dShaft = std::max(a - std::max(shaftRadius, rachis), -1.0f);
            const float d = std::min(dVane, s < vaneStart + 0.05f ? dShaft : 1e4f);
            // The word hides the quill where they cross; between the letters
            // no scraps of feather show.
            // The band reaches a little under the word's outline, so that no
            // seam of sky opens between the two.
            const float bandTop = kWordTop - archLift(p.x) - kRim - kOutline + 2;
            const float bandBottom = kWordTop + kWordHeight - archLift(p.x) + kRim + kOutline + kDepth - 2;
            // Along the cut the quill gets the same dark outline as its own edge.
            const float beyondBand = -std::min(p.y - bandTop, bandBottom - p.y);
            const float hidden = clamp01(0.5f - beyondBand);
            const float cutLine = clamp01(0.5f - (beyondBand - 2.2f));
            const float reach = clamp01(0.5f - (d - 2.2f)) * (1 - hidden);
            if (reach <= 0) {
                continue;
            }
            Color color = outlineColor;
            if (dVane < 0.5f && w > 0) {
                const float across = a / w;
                const float lines = 0.5f + 0.5f * std::sin(barb * 2 * kPi / 3.4f);
                Color vane = gradient({{0.0f, hex(0xb8bde8)},
                                       {0.08f, hex(0xe8ebff)},
                                       {0.3f, hex(0xfafbff)},
                                       {0.7f, hex(0xc4c4f6)},
                                       {1.0f, hex(0x6e5cd8)}},
                                      across);
                vane = vane * (0.84f + 0.16f * lines);
                vane = mix(vane, hex(0x2a2070), crease * smoothstep(0.35f, 0.6f, across) * 0.9f);
                if (!upper) {
                    vane = vane * 0.8f;
                }
                // The tip takes on the starlight it is named for.
                vane = mix(vane, hex(0xe4fbff), smoothstep(0.7f, 1.0f, s) * 0.55f);
                color = mix(outlineColor, vane, clamp01(0.5f - dVane));
            }
            if (s < vaneStart + 0.05f || a < rachis + 0.5f) {
                const float r = s < vaneStart + 0.05f ? std::max(shaftRadius, rachis) : rachis;
                const float dTube = a - r;
                if (dTube < 0.5f) {
                    const float across = clamp01(offset / std::max(r, 0.5f) * 0.5f + 0.5f);
                    Color tube = gradient(
                        {{0.0f, hex(0xa07a3c)}, {0.55f, hex(0xf2dca8)}, {0.75f, hex(0xfff6de)}, {1.0f, hex(0xd0ae70)}},
                        across);
                    if (s > vaneStart + 0.05f) {
                        tube = mix(tube, hex(0xfdfbf2), 0.5f);
                    }
                    color = mix(color, tube, clamp01(0.5f - dTube));
                }
            }
            c.blend(x, y, mix(color, outlineColor, cutLine), reach);
        }
    });
    // The nib's split and its wet, glowing ink.
    const Vec2 dir = normalized(spine.points[6] - spine.points[0]);
    c.fill(capsule(kNib + dir * 2, kNib + dir * 11, 0.7f), hex(0x3a2a10));
    c.fill(circle(kNib, 2.6f), hex(0x9fe8ff));
}

// ---- the word --------------------------------------------------------------

void drawWord(Canvas& c)
{
    const LetteringStyle style{56, 36, kWordHeight, 6, 30};
    const std::vector<Shape> letters = lettering("QUILLBRIGHT", kScreenSize.width / 2.0f, kWordTop, style, archLift);
    const Field word(uniteNear(letters, 24), kScreenSize.width, kScreenSize.height);

    const int depth = kDepth;
    const float rim = kRim;
    const float outline = kOutline;
    const Vec2 light = normalized({-0.55f, -0.85f});
    const std::vector<ColorStop> chrome = {{0.00f, hex(0xfffbe0)}, {0.36f, hex(0xffd863)}, {0.47f, hex(0xf09a22)},
                                           {0.50f, hex(0x7a3208)}, {0.55f, hex(0xb85410)}, {0.80f, hex(0xf0a030)},
                                           {1.00f, hex(0xffe08a)}};
    parallelFor(kScreenSize.height, [&](int y) {
        for (int x = 0; x < kScreenSize.width; ++x) {
            const float d = word.at(x, y);
            // The extrusion: the rimmed letters repeated below, darkening with depth.
            float extrusion = 1e4f;
            int level = 0;
            for (int k = 1; k <= depth; ++k) {
                const float e = word.at(x - k / 3, y - k);
                if (e < extrusion) {
                    extrusion = e;
                    level = k;
                }
            }
            const float total = std::min(d, extrusion) - rim - outline;
            const float reach = clamp01(0.5f - total);
            if (reach <= 0) {
                continue;
            }
            Color color = hex(0x07040f);
            const float side = clamp01(0.5f - (extrusion - rim));
            color = mix(color, mix(hex(0x3a2690), hex(0x150b3c), float(level) / depth), side);
            // The rim, lit along its upper edges.
            const Vec2 n = word.normal(x, y);
            const float lit = dot(n, light);
            const float edge = smoothstep(rim - 3.0f, rim - 0.5f, d);
            Color rimColor = mix(hex(0x6d5cf0), hex(0x2c1c9a),
                                 clamp01((float(y) - kWordTop + archLift(float(x))) / kWordHeight));
            rimColor = mix(rimColor, hex(0xc8c0ff), clamp01(lit) * edge * 0.8f);
            rimColor = mix(rimColor, hex(0x1a1060), clamp01(-lit) * edge * 0.6f);
            const float inRim = clamp01(0.5f - (d - rim));
            color = mix(color, hex(0x07040f), 0);
            color = mix(color, rimColor, inRim);
            const float inInner = clamp01(0.5f - (d - outline));
            color = mix(color, hex(0x1a0a12), inInner);
            // The face: chrome gold with its horizon, and a bevel catching the light.
            const float inFace = clamp01(0.5f - d);
            if (inFace > 0) {
                const float t = (float(y) + 0.5f + archLift(float(x)) - kWordTop) / kWordHeight;
                Color face = gradient(chrome, t);
                const float bevel = 1 - smoothstep(3.5f, 5.0f, -d);
                if (bevel > 0) {
                    const Color lit1 = lit > 0 ? mix(face, hex(0xfffff4), lit * 0.85f)
                                               : mix(face, hex(0x6a2406), -lit * 0.75f);
                    face = mix(face, lit1, bevel);
                }
                color = mix(color, face, inFace);
            }
            c.blend(x, y, color, reach);
        }
    });
}

// ---- the swash, subtitle and sparkles ---------------------------------------

// Adds a blurred light to the picture. The program shows the sky wherever the
// title is exactly black and covers it everywhere else, so a glow may not fade
// out slowly: its faint fringe would hide the sky as a dark haze. It stops
// where it would be fainter than the sky around it.
void addGlow(Canvas& c, const Canvas& glow, float strength)
{
    for (int y = 0; y < kScreenSize.height; ++y) {
        for (int x = 0; x < kScreenSize.width; ++x) {
            const Color g = glow.at(x, y) * strength;
            if (luma(g) > 0.09f) {
                c.add(x, y, g);
            }
        }
    }
}

void drawSwash(Canvas& c)
{
    const std::vector<Vec2> path = bezier(kNib, {150, 326}, {400, 330}, {656, 274}, 120);
    std::vector<float> radii;
    for (size_t i = 0; i < path.size(); ++i) {
        const float t = float(i) / float(path.size() - 1);
        radii.push_back(0.9f + 5.2f * std::pow(std::sin(kPi * std::pow(t, 0.8f)), 1.3f) * (1 - 0.35f * t));
    }
    const Shape swash = stroke(path, radii);
    const Paint ink = [&](Vec2 p) {
        const float t = clamp01((p.x - kNib.x) / (656 - kNib.x));
        return gradient({{0.0f, hex(0x7fe6ff)}, {0.5f, hex(0xb8f2ff)}, {1.0f, hex(0xc9a8ff)}}, t);
    };
    Canvas halo(kScreenSize.width, kScreenSize.height);
    halo.fill(offset(swash, 2), ink);
    halo.blur(4.5f);
    addGlow(c, halo, 0.75f);
    c.fill(offset(swash, 1.2f), hex(0x101850));
    c.fill(swash, ink);
    c.fill(offset(swash, -1.6f), hex(0xf4fdff));
}

void sparkle(Canvas& c, Vec2 at, float size, Color tint)
{
    Canvas halo(kScreenSize.width, kScreenSize.height);
    halo.fill(circle(at, size * 0.35f), tint);
    halo.blur(size * 0.3f);
    addGlow(c, halo, 1);
    const float thin = size * 0.12f;
    c.glow(polygon({at + Vec2{-size, 0}, at + Vec2{0, -thin}, at + Vec2{size, 0}, at + Vec2{0, thin}}),
           solid(hex(0xffffff)));
    c.glow(polygon({at + Vec2{0, -size}, at + Vec2{thin, 0}, at + Vec2{0, size}, at + Vec2{-thin, 0}}),
           solid(hex(0xffffff)));
    c.fill(circle(at, size * 0.14f), hex(0xffffff));
}

void drawSubtitle(Canvas& c)
{
    const LetteringStyle style{15, 7, 19, 4, 10};
    const std::string text = "THE STARLIGHT SCRIBE";
    const float centre = kScreenSize.width / 2.0f + 24, top = 350;
    const std::vector<Shape> letters = lettering(text, centre, top, style);
    const Shape line = uniteNear(letters, 8);
    c.fill(offset(line, 2.4f), hex(0x0a0820));
    c.fill(line, linear({0, top}, hex(0xf2f0ff), {0, top + style.height}, hex(0x9a9af0)));
    // Ornaments at both ends: a rule and a diamond.
    const float half = letteringWidth(text, style) / 2 + 14;
    for (int side = -1; side <= 1; side += 2) {
        const Vec2 tip{centre + float(side) * half, top + style.height / 2};
        const Shape diamond = polygon({tip + Vec2{-5, 0}, tip + Vec2{0, -5}, tip + Vec2{5, 0}, tip + Vec2{0, 5}});
        const Shape rule = capsule(tip + Vec2{float(side) * 8, 0}, tip + Vec2{float(side) * 46, 0}, 1.1f, 0.3f);
        c.fill(offset(unite(diamond, rule), 2), hex(0x0a0820));
        c.fill(rule, hex(0x9a9af0));
        c.fill(diamond, hex(0xffd863));
    }
}

}  // namespace

Canvas title()
{
    Canvas c(kScreenSize.width, kScreenSize.height);
    drawQuill(c);
    drawWord(c);
    drawSwash(c);
    drawSubtitle(c);
    sparkle(c, {656, 274}, 17, hex(0x7fe6ff));
    sparkle(c, {44, 162}, 12, hex(0xffe9a0));
    sparkle(c, {566, 140}, 9, hex(0xffe9a0));
    return c;
}
