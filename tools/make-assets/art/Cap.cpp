// The cap: a propeller beanie of red, yellow, blue and green panels with a
// visor and a golden button. Its six frames: at rest, the propeller starting
// to turn, spinning to a blur as the cap lifts off, hovering at the top of
// its hop, slowing as it sinks, and landed with the blades still, gleaming.
#include "Art.h"
#include "ArtConstants.h"
#include "Toon.h"
#include "raster/Parallel.h"

#include <cmath>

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
    float lift = 0;    // pixels above the floor
    float angle = 0;   // of the propeller, radians
    float blur = 0;    // 0 sharp blades, 1 a spinning disc
    bool gleam = false;
};

Canvas draw(const Pose& pose)
{
    Canvas c(kCapSize.width, kCapSize.height);
    floorGlow(c, {88, 156}, 74 - pose.lift * 1.6f, 9 - pose.lift * 0.2f, hex(0x2a1a40));
    const Vec2 up{0, -pose.lift};
    const Vec2 crown = kCrown + up;

    // The visor, reaching toward us under the rim.
    // The bill points to the front left, as the cap is seen a little from the side.
    const Vec2 visorCentre = crown + Vec2{-24, 3};
    const Shape visor = intersect(ellipse(visorCentre, 56, 21, -0.08f), rect(0, crown.y - 4, kCapSize.width, kCapSize.height));
    drawPart(c, visor, kVisor, kInk);
    // Stitching along the visor's edge.
    for (int i = 0; i < 15; ++i) {
        const float a = 0.5f + float(i) * 0.16f;
        const Vec2 p = visorCentre + Vec2{std::cos(a) * 50, std::sin(a) * 16};
        if (p.y > crown.y + 6) {
            c.fill(capsule(p, p + Vec2{-std::sin(a) * 3, std::cos(a) * 1.2f}, 0.6f), hex(0xb8ccff));
        }
    }

    // The dome: panels are wedges of longitude on a half-sphere, turned so
    // that a seam runs down the front.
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
    // A golden star stitched on the front.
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
    const Shape band = intersect(ellipse(crown, kDomeX + 1, 13), subtract(rect(0, crown.y - 13, kCapSize.width, kCapSize.height),
                                                                          ellipse(crown + Vec2{0, -9}, kDomeX - 2, 12)));
    drawPart(c, band, kBand, Ink{kInk.color, 1.8f});

    // Button, stem and propeller.
    const Vec2 top = crown + Vec2{0, -kDomeY};
    drawPart(c, capsule(top, top + Vec2{0, -16}, 2.6f), kGold, Ink{kInk.color, 1.6f});
    const Vec2 hub = top + Vec2{0, -17};
    const float reach = 46;
    if (pose.blur > 0) {
        // A spinning disc of both blades' colours, with streaks of their edges.
        const Shape disc = ellipse(hub, reach, reach * 0.26f);
        c.fill(offset(disc, 1.5f), hex(0x0b0a1e), 0.35f * pose.blur);
        c.fill(disc, [&](Vec2 p) {
            const float a = std::atan2((p.y - hub.y) / 0.26f, p.x - hub.x);
            return mix(kBladeA.lit, kBladeB.lit, 0.5f + 0.5f * std::sin(a * 2 + pose.angle));
        }, 0.55f * pose.blur);
        for (int i = 0; i < 3; ++i) {
            const float a0 = pose.angle + float(i) * 2.1f;
            std::vector<Vec2> streak;
            for (const Vec2& q : arc({0, 0}, reach - 4 - float(i) * 6, a0, a0 + 1.4f, 16)) {
                streak.push_back(hub + Vec2{q.x, q.y * 0.26f});
            }
            c.fill(stroke(streak, 1.2f, 0.3f), hex(0xffffff), 0.8f * pose.blur);
        }
    }
    if (pose.blur < 1) {
        // Two blades, seen from a little above: their tips run on a flat ellipse.
        for (int b = 0; b < 2; ++b) {
            const float a = pose.angle + float(b) * kPi;
            const Vec2 tip = hub + Vec2{std::cos(a) * reach, std::sin(a) * reach * 0.26f};
            const float width = 6 + 3 * std::fabs(std::sin(a));
            const Shape blade = capsule(hub + (tip - hub) * 0.15f, tip, 3.5f, width);
            drawPart(c, blade, b == 0 ? kBladeA : kBladeB, kInk);
        }
    }
    drawPart(c, circle(hub, 5.5f), kGold, Ink{kInk.color, 1.8f});
    drawPart(c, circle(top + Vec2{0, 1}, 6), kGold, Ink{kInk.color, 1.8f});

    if (pose.lift > 0) {
        // The downdraft under the hovering cap.
        for (int i = -2; i <= 2; ++i) {
            const Vec2 p{88 + float(i) * 22, 144 - pose.lift * 0.5f + float(i * i)};
            c.fill(capsule(p, p + Vec2{float(i) * 2, 6 + pose.lift * 0.5f}, 1.4f, 0.5f), hex(0xa8d8ff),
                   clamp01(pose.lift / 10));
        }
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
    std::vector<Pose> poses(6);
    poses[0].angle = 0.15f;
    poses[1].angle = 1.3f;
    poses[1].blur = 0.35f;
    poses[2].angle = 2.2f;
    poses[2].blur = 1;
    poses[2].lift = 6;
    poses[3].angle = 3.4f;
    poses[3].blur = 1;
    poses[3].lift = 14;
    poses[4].angle = 2.6f;
    poses[4].blur = 0.4f;
    poses[4].lift = 6;
    poses[5].angle = 0.15f + kPi;
    poses[5].gleam = true;
    return parallelFrames(int(poses.size()), [&poses](int k) { return draw(poses[size_t(k)]); });
}
