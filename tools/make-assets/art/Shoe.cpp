// The shoe: a red high-top running shoe, toe to the left, with a white toe cap
// and sole, a navy collar and a golden lightning bolt on its side. Its six
// frames lace it up: loose lace, two crossings, all crossings with the ends
// hanging, the bow pulled, the bow tied, and the shoe gleaming, ready to run.
#include "Art.h"
#include "ArtConstants.h"
#include "Toon.h"
#include "raster/Parallel.h"

#include <cmath>
#include <iterator>

namespace {

const Material kRed = {hex(0xff4a4a), hex(0x8a1030), 18, 0.35f};
const Material kRedDark = {hex(0xd02838), hex(0x5c0a26), 10, 0.25f};
const Material kTongue = {hex(0xff6a5a), hex(0x9a1c34), 10, 0.3f};
const Material kWhite = {hex(0xfbfaff), hex(0xa8acd8), 9, 0.5f};
const Material kRubber = {hex(0x4a5a9a), hex(0x1a2048), 4, 0.2f};
const Material kNavy = {hex(0x3a3c9a), hex(0x141640), 5, 0.3f};
const Material kGold = {hex(0xffe070), hex(0xd07a10), 4, 0.8f};
const Material kSilver = {hex(0xf0f4ff), hex(0x6a70a0), 2, 0.9f};
const Material kLace = {hex(0xffffff), hex(0xb0b4dc), 2.5f, 0.3f};

std::vector<Vec2> chain(const std::vector<std::vector<Vec2>>& curves)
{
    std::vector<Vec2> points;
    for (const auto& c : curves) {
        const std::vector<Vec2> part = c.size() == 4 ? bezier(c[0], c[1], c[2], c[3], 16) : c;
        points.insert(points.end(), part.begin() + (points.empty() ? 0 : 1), part.end());
    }
    return points;
}

Shape upper()
{
    return polygon(chain({{{14, 106}, {8, 92}, {22, 80}, {42, 76}},
                          {{42, 76}, {70, 70}, {90, 60}, {104, 50}},
                          {{104, 50}, {106, 36}, {108, 26}, {116, 22}},
                          {{116, 22}, {124, 18}, {134, 20}, {137, 27}},
                          {{137, 27}, {137, 34}, {139, 40}, {145, 42}},
                          {{145, 42}, {160, 46}, {172, 40}, {180, 35}},
                          {{180, 35}, {193, 50}, {193, 86}, {188, 106}},
                          {{188, 106}, {14, 106}}}));
}

Vec2 eyelet(int i)
{
    return lerp(Vec2{62, 74}, Vec2{101, 50}, float(i) / 4);
}
// Where a lace crossing the tongue meets the far side of the shoe.
Vec2 farSide(int i)
{
    return eyelet(i) + Vec2{6, -7};
}

struct Pose {
    int crossings;  // pairs of eyelets laced
    float bow;      // 0 no bow, 0.5 pulled, 1 tied
    bool hanging;   // the free ends hang at full length
    bool gleam;
};

// The frames in play order.
const Pose kPoses[] = {
    // crossings, bow, hanging, gleam
    {0, 0, false, false},     // loose lace
    {2, 0, false, false},     // two crossings
    {4, 0, true, false},      // all crossings, the ends hanging
    {4, 0.5f, false, false},  // the bow pulled
    {4, 1, false, false},     // the bow tied
    {4, 1, false, true},      // gleaming, ready to run
};

// The thinner outline of the panels and the lace.
const Ink kFineInk = {hex(0x0b0a1e), 1.6f};

void drawLace(Canvas& c, const std::vector<Vec2>& points, float radius = 2.1f)
{
    drawPart(c, stroke(points, radius, radius), kLace, kFineInk);
}

// Speed lines behind the heel.
void drawSpeedLines(Canvas& c)
{
    for (int i = 0; i < 3; ++i) {
        const float y = 54 + float(i) * 20;
        c.fill(capsule({198, y}, {214 - float(i % 2) * 4, y}, 2.0f, 0.7f), hex(0x9fd8ff), 0.9f);
    }
}

// The upper with its panels (toe cap, heel counter, tongue) and the padded collar.
void drawUpper(Canvas& c, const Shape& body)
{
    drawPart(c, body, kRed);
    const Shape toeCap = intersect(offset(body, -0.5f), ellipse({20, 98}, 36, 26));
    drawPart(c, toeCap, kWhite, kFineInk);
    const Shape heel = intersect(offset(body, -0.5f), polygon({{152, 108}, {168, 40}, {200, 20}, {200, 108}}));
    drawPart(c, heel, kRedDark, kFineInk);
    const Shape tongue = intersect(offset(body, -0.5f), polygon({{104, 60}, {106, 18}, {140, 18}, {138, 60}}));
    drawPart(c, tongue, kTongue, kFineInk);
    drawPart(c, box({124, 27}, {7, 4}, 1.5f, -0.1f), kWhite, Ink{hex(0x0b0a1e), 1.2f});
    drawPart(c, stroke(chain({{{139, 40}, {150, 46}, {166, 44}, {181, 36}}}), 4.2f, 4.6f), kNavy);
}

// Stitching along the toe cap and the heel.
void drawStitching(Canvas& c, const Shape& body)
{
    const Shape inside = offset(body, -3);
    for (int i = 0; i < 12; ++i) {
        const float a = -1.3f + float(i) * 0.2f;
        const Vec2 p = Vec2{20, 98} + Vec2{std::cos(a) * 32, std::sin(a) * 22};
        if (inside(p) < 0) {
            c.fill(capsule(p, p + Vec2{-std::sin(a), std::cos(a)} * 2.5f, 0.6f), hex(0x8a90c0));
        }
    }
    for (int i = 0; i < 8; ++i) {
        const Vec2 p = lerp(Vec2{156, 100}, Vec2{170, 48}, float(i) / 7) + Vec2{-3, 0};
        c.fill(capsule(p, p + Vec2{0.7f, -2.6f}, 0.6f), hex(0xff8a8a));
    }
}

void drawBolt(Canvas& c)
{
    const Shape bolt = polygon({{128, 56}, {150, 56}, {136, 74}, {150, 74}, {112, 100}, {124, 80}, {110, 80}});
    castShadow(c, bolt, {2, 2}, 0.35f);
    drawPart(c, bolt, kGold, Ink{hex(0x3a1408), 1.6f});
}

// The sole: white midsole over a rubber outsole with its tread.
void drawSole(Canvas& c)
{
    const Shape outsole = polygon(chain({{{10, 108}, {10, 118}, {18, 124}, {34, 124}},
                                         {{34, 124}, {186, 124}},
                                         {{186, 124}, {192, 124}, {193, 112}, {190, 108}},
                                         {{190, 108}, {10, 108}}}));
    drawPart(c, outsole, kRubber);
    for (int i = 0; i < 15; ++i) {
        const float x = 30 + float(i) * 11;
        c.fill(rect(x, 120.5f, x + 5, 124), hex(0x141838));
    }
    const Shape midsole = polygon(chain({{{11, 100}, {9, 110}, {14, 116}, {26, 116}},
                                         {{26, 116}, {188, 116}},
                                         {{188, 116}, {194, 112}, {194, 104}, {190, 100}},
                                         {{190, 100}, {11, 100}}}));
    drawPart(c, midsole, kWhite);
    c.fill(capsule({28, 110}, {184, 110}, 1.1f), hex(0x4a78e0));
}

// Eyelets, the far side's seen across the tongue.
void drawEyelets(Canvas& c)
{
    for (int i = 0; i < 5; ++i) {
        c.fill(circle(farSide(i), 2.4f), hex(0x4a0a1e));
    }
    for (int i = 0; i < 5; ++i) {
        drawPart(c, circle(eyelet(i), 3.6f), kSilver, Ink{hex(0x0b0a1e), 1.4f});
        c.fill(circle(eyelet(i), 1.5f), hex(0x1a0c20));
    }
}

// Two loops and two short tails from the knot above the top eyelet; k is how
// far the bow is pulled.
void drawBow(Canvas& c, Vec2 top, float k)
{
    const Vec2 knot = top + Vec2{1, -2};
    drawLace(c, bezier(knot, knot + Vec2{-10, 14}, knot + Vec2{-6, 20}, knot + Vec2{-2, 24}, 12));
    drawLace(c, bezier(knot, knot + Vec2{12, 10}, knot + Vec2{12, 18}, knot + Vec2{10, 22}, 12));
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        const Vec2 tip = knot + Vec2{s * (8 + 10 * k), -10 * k - 2};
        drawLace(c, bezier(knot, knot + Vec2{s * 4, -14 * k}, tip + Vec2{0, -6 * k}, tip, 16));
        drawLace(c, bezier(tip, tip + Vec2{s * 2, 6 * k}, knot + Vec2{s * 6, 2}, knot, 16));
    }
    drawPart(c, circle(knot, 3.4f), kLace, Ink{hex(0x0b0a1e), 1.4f});
}

void drawLacing(Canvas& c, const Pose& pose)
{
    if (pose.crossings == 0) {
        // Threaded through the lowest eyelet only, the rest lying on the floor.
        drawLace(c, bezier(eyelet(0), {50, 90}, {70, 118}, {24, 128}, 30));
        drawLace(c, bezier(eyelet(0), {76, 92}, {92, 130}, {132, 126}, 30));
    }
    for (int i = 0; i < pose.crossings; ++i) {
        drawLace(c, {farSide(i), eyelet(i + 1)});
        drawLace(c, {eyelet(i), farSide(i + 1)});
    }
    const Vec2 top = eyelet(pose.crossings);
    if (pose.crossings > 0 && pose.bow == 0) {
        // The free ends hang down the side.
        const float reach = pose.hanging ? 1.0f : 0.6f;
        drawLace(c, bezier(top, top + Vec2{-5, 10}, top + Vec2{-14, 30 * reach}, top + Vec2{-9, 54 * reach}, 24));
        drawLace(c, bezier(top, top + Vec2{3, 12}, top + Vec2{-1, 34 * reach}, top + Vec2{5, 57 * reach}, 24));
    }
    if (pose.bow > 0) {
        drawBow(c, top, pose.bow);
    }
}

Canvas draw(const Pose& pose)
{
    Canvas c(kShoeSize.width, kShoeSize.height);
    floorGlow(c, {100, 128}, 96, 10, hex(0x2a1a40));
    if (pose.gleam) {
        drawSpeedLines(c);
    }
    const Shape body = upper();
    drawUpper(c, body);
    drawStitching(c, body);
    drawBolt(c);
    drawSole(c);
    drawEyelets(c);
    drawLacing(c, pose);
    if (pose.gleam) {
        sparkle(c, {30, 84}, 24, hex(0xbfe8ff));
        sparkle(c, {134, 58}, 16, hex(0xffe9a0));
        sparkle(c, {178, 44}, 11, hex(0xffffff));
    }
    return c;
}

}  // namespace

std::vector<Canvas> shoe()
{
    return parallelFrames(int(std::size(kPoses)), [](int k) { return draw(kPoses[k]); });
}
