// The cap: a propeller beanie of red, yellow, blue and green panels with a
// visor and a golden button. Its six frames: at rest, the propeller starting
// to turn, spinning to a blur as the cap lifts off, hovering at the top of
// its hop, slowing as it sinks, and landed with the blades still, gleaming.
#include "Art.h"
#include "ArtConstants.h"
#include "Toon.h"
#include "raster/Parallel.h"

#include <cmath>
#include <iterator>

namespace {

const Vec2 kCrown{88, 114};  // the middle of the cap's rim
const float kDomeX = 62, kDomeY = 52;

const Material kPanels[4] = {{hex(0xff4a4a), hex(0x8a1030), 30, 0.35f},
                             {hex(0xffd23a), hex(0xb86a10), 30, 0.35f},
                             {hex(0x4a7cff), hex(0x1a2a8a), 30, 0.35f},
                             {hex(0x3ad88a), hex(0x0e6a50), 30, 0.35f}};
const Material kVisor = {hex(0x4a7cff), hex(0x16206a), 8, 0.4f};
const Material kBand = {hex(0xfff4d8), hex(0xb08a70), 5, 0.3f};
const Material kGold = {hex(0xffe070), hex(0xc06a10), 4, 0.9f};
const Material kBladeA = {hex(0xff5a5a), hex(0x9a1a30), 4, 0.5f};
const Material kBladeB = {hex(0x5ab0ff), hex(0x1a3a9a), 4, 0.5f};
const Ink kInk = {hex(0x0b0a1e), 2.2f};

struct Pose {
    float lift;   // pixels above the floor
    float angle;  // of the propeller, radians
    float blur;   // 0 sharp blades, 1 a spinning disc
    bool gleam;
};

// The frames in play order.
const Pose kPoses[] = {
    // lift, angle, blur, gleam
    {0, 0.15f, 0, false},       // at rest
    {0, 1.3f, 0.35f, false},    // the propeller starting to turn
    {6, 2.2f, 1, false},        // spinning to a blur as the cap lifts off
    {14, 3.4f, 1, false},       // hovering at the top of the hop
    {6, 2.6f, 0.4f, false},     // slowing as it sinks
    {0, 0.15f + kPi, 0, true},  // landed, the blades still, gleaming
};

// The propeller's tip circle, seen from a little above: its radius across.
const float kReach = 46;
// The flattening of that circle on the picture.
const float kTilt = 0.26f;

// The visor, reaching toward us under the rim. The bill points to the front
// left, as the cap is seen a little from the side.
void drawVisor(Canvas& c, Vec2 crown)
{
    const Vec2 visorCentre = crown + Vec2{-24, 3};
    const Shape visor = intersect(ellipse(visorCentre, 56, 21, -0.08f),
                                  rect(0, crown.y - 4, kCapSize.width, kCapSize.height));
    drawPart(c, visor, kVisor, kInk);
    // Stitching along the visor's edge.
    for (int i = 0; i < 15; ++i) {
        const float a = 0.5f + float(i) * 0.16f;
        const Vec2 p = visorCentre + Vec2{std::cos(a) * 50, std::sin(a) * 16};
        if (p.y > crown.y + 6) {
            c.fill(capsule(p, p + Vec2{-std::sin(a) * 3, std::cos(a) * 1.2f}, 0.6f), hex(0xb8ccff));
        }
    }
}

// The dome: panels are wedges of longitude on a half-sphere, turned so that a
// seam runs down the front.
void drawDome(Canvas& c, Vec2 crown)
{
    const Shape dome = intersect(ellipse(crown, kDomeX, kDomeY), rect(0, 0, kCapSize.width, crown.y + 2));
    auto panelAt = [crown](Vec2 p) {
        const float u = (p.x - crown.x) / kDomeX, v = (crown.y - p.y) / kDomeY;
        const float z = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
        const float longitude = std::atan2(u, z) + kPi / 2 + 0.3f;
        const int k = int(std::floor(longitude / (kPi / 4)));
        return kPanels[((k % 4) + 4) % 4];
    };
    drawPart(c, dome, panelAt, kInk);
    // Seams between the panels.
    for (int k = 0; k <= 4; ++k) {
        const float longitude = float(k) * kPi / 4 - kPi / 2 - 0.3f;
        if (std::fabs(longitude) >= kPi / 2) {
            continue;
        }
        std::vector<Vec2> seam;
        for (int i = 0; i <= 20; ++i) {
            const float lat = float(i) / 20 * (kPi / 2 - 0.12f);
            const float u = std::sin(longitude) * std::cos(lat), v = std::sin(lat);
            seam.push_back(crown + Vec2{u * kDomeX, -v * kDomeY});
        }
        c.fill(stroke(seam, 1.1f, 0.5f), hex(0x1a0a26), 0.8f);
    }
}

// A golden star stitched on the front.
void drawStar(Canvas& c, Vec2 crown)
{
    std::vector<Vec2> star;
    const Vec2 at = crown + Vec2{-20, -24};
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + float(i) * kPi / 5;
        star.push_back(at + Vec2{std::cos(a), std::sin(a) * 0.9f} * (i % 2 == 0 ? 11.0f : 4.6f));
    }
    castShadow(c, polygon(star), {1.5f, 2}, 0.35f);
    drawPart(c, polygon(star), kGold, Ink{hex(0x3a1408), 1.4f});
}

// The band around the rim.
void drawBand(Canvas& c, Vec2 crown)
{
    const Shape band = intersect(
        ellipse(crown, kDomeX + 1, 13),
        subtract(rect(0, crown.y - 13, kCapSize.width, kCapSize.height), ellipse(crown + Vec2{0, -9}, kDomeX - 2, 12)));
    drawPart(c, band, kBand, Ink{kInk.color, 1.8f});
}

// A spinning disc of both blades' colours, with streaks of their edges.
void drawSpinningDisc(Canvas& c, Vec2 hub, const Pose& pose)
{
    const Shape disc = ellipse(hub, kReach, kReach * kTilt);
    c.fill(offset(disc, 1.5f), hex(0x0b0a1e), 0.35f * pose.blur);
    c.fill(
        disc,
        [&](Vec2 p) {
            const float a = std::atan2((p.y - hub.y) / kTilt, p.x - hub.x);
            return mix(kBladeA.lit, kBladeB.lit, 0.5f + 0.5f * std::sin(a * 2 + pose.angle));
        },
        0.55f * pose.blur);
    for (int i = 0; i < 3; ++i) {
        const float a0 = pose.angle + float(i) * 2.1f;
        std::vector<Vec2> streak;
        for (const Vec2& q : arc({0, 0}, kReach - 4 - float(i) * 6, a0, a0 + 1.4f, 16)) {
            streak.push_back(hub + Vec2{q.x, q.y * kTilt});
        }
        c.fill(stroke(streak, 1.2f, 0.3f), hex(0xffffff), 0.8f * pose.blur);
    }
}

// Two blades: their tips run on the flattened circle.
void drawBlades(Canvas& c, Vec2 hub, float angle)
{
    for (int b = 0; b < 2; ++b) {
        const float a = angle + float(b) * kPi;
        const Vec2 tip = hub + Vec2{std::cos(a) * kReach, std::sin(a) * kReach * kTilt};
        const float width = 6 + 3 * std::fabs(std::sin(a));
        const Shape blade = capsule(hub + (tip - hub) * 0.15f, tip, 3.5f, width);
        drawPart(c, blade, b == 0 ? kBladeA : kBladeB, kInk);
    }
}

// Button on top of the dome, stem and propeller.
void drawPropeller(Canvas& c, Vec2 top, Vec2 hub, const Pose& pose)
{
    drawPart(c, capsule(top, top + Vec2{0, -16}, 2.6f), kGold, Ink{kInk.color, 1.6f});
    if (pose.blur > 0) {
        drawSpinningDisc(c, hub, pose);
    }
    if (pose.blur < 1) {
        drawBlades(c, hub, pose.angle);
    }
    drawPart(c, circle(hub, 5.5f), kGold, Ink{kInk.color, 1.8f});
    drawPart(c, circle(top + Vec2{0, 1}, 6), kGold, Ink{kInk.color, 1.8f});
}

// The downdraft under the hovering cap.
void drawDowndraft(Canvas& c, float lift)
{
    for (int i = -2; i <= 2; ++i) {
        const Vec2 p{88 + float(i) * 22, 144 - lift * 0.5f + float(i * i)};
        c.fill(capsule(p, p + Vec2{float(i) * 2, 6 + lift * 0.5f}, 1.4f, 0.5f), hex(0xa8d8ff), clamp01(lift / 10));
    }
}

Canvas draw(const Pose& pose)
{
    Canvas c(kCapSize.width, kCapSize.height);
    floorGlow(c, {88, 156}, 74 - pose.lift * 1.6f, 9 - pose.lift * 0.2f, hex(0x2a1a40));
    const Vec2 crown = kCrown + Vec2{0, -pose.lift};
    drawVisor(c, crown);
    drawDome(c, crown);
    drawStar(c, crown);
    drawBand(c, crown);
    const Vec2 top = crown + Vec2{0, -kDomeY};
    const Vec2 hub = top + Vec2{0, -17};
    drawPropeller(c, top, hub, pose);
    if (pose.lift > 0) {
        drawDowndraft(c, pose.lift);
    }
    if (pose.gleam) {
        sparkle(c, crown + Vec2{-34, -34}, 20, hex(0xffffff));
        sparkle(c, hub + Vec2{40, -8}, 14, hex(0xffe9a0));
    }
    return c;
}

}  // namespace

std::vector<Canvas> cap()
{
    return parallelFrames(int(std::size(kPoses)), [](int k) { return draw(kPoses[k]); });
}
