// The vorkel: a small, round, furry teal creature with a cream belly, big
// violet eyes, pointed ears, a curled tail and two antennae that end in
// glowing star-orbs. Its six frames: asleep (with a drifting Z), waking with
// heavy lids, eyes wide open as the orbs light up, a hop, the landing squash
// with a grin, and a wave that the screen holds.
#include "Art.h"
#include "ArtConstants.h"
#include "Glyphs.h"
#include "Toon.h"
#include "raster/Parallel.h"

#include <cmath>
#include <iterator>

namespace {

const float kTop = 12;      // room above the raised antennae
const Vec2 kFoot{80, 156};  // where the body meets the floor: squash pivot

struct Pose {
    float squashX, squashY;
    float hop;       // pixels above the floor
    float lids;      // 0 open, 1 shut
    float pupil;     // pupil radius: small when startled
    float look;      // gaze to the right, pixels
    float antennae;  // 0 drooping, 1 raised
    float orbs;      // glow of the antenna tips
    float armLeft;   // radians above hanging
    float armRight;
    float grin;  // 0 small smile, 1 wide open
    bool sleeping;
    bool twinkle;
    bool waving;  // motion marks beside the raised right hand
};

// The frames in play order.
// clang-format off
const Pose kPoses[] = {
    // squashX, squashY, hop, lids, pupil, look, antennae, orbs, armLeft, armRight, grin, sleeping, twinkle, waving
    {1.04f, 0.94f, 0,  0,     7.5f, 0,     0,     0.1f,  0.2f, 0.2f,  0,    true,  false, false},  // asleep, breathing out
    {1,     1,     0,  0.55f, 7.5f, 0,     0.35f, 0.35f, 0.3f, 0.3f,  0,    false, false, false},  // waking: heavy lids
    {0.97f, 1.04f, 0,  0,     5.5f, 0,     1,     1,     0.9f, 0.9f,  0,    false, false, false},  // wide awake, startled
    {0.93f, 1.08f, 14, 0,     7.5f, 0,     0.7f,  1,     2.2f, 2.2f,  0.7f, false, false, false},  // the hop
    {1.08f, 0.9f,  0,  0,     7.5f, 0,     0.8f,  1,     1.3f, 1.3f,  1,    false, false, false},  // landing squash, a grin
    {1,     1,     0,  0,     7.5f, -1.5f, 1,     1,     0.4f, 2.25f, 0.8f, false, true,  true},   // the wave, held
};
// clang-format on

const Material kFur = {hex(0x49dcc2), hex(0x12607a), 26, 0.12f};
const Material kFurDark = {hex(0x2fb3a4), hex(0x0d4a66), 8, 0.1f};
const Material kBelly = {hex(0xfff3d2), hex(0xd29a7c), 14, 0.1f};
const Material kEyeWhite = {hex(0xffffff), hex(0xb8c0e8), 8, 0.6f};
const Material kIris = {hex(0x9a6cff), hex(0x3a1c8c), 5, 0.2f};
const Material kOrb = {hex(0xfff4a0), hex(0xffb030), 6, 0.9f};
const Material kInnerEar = {hex(0xff9cc0), hex(0xb04a82), 4, 0.1f};
const Material kMouth = {hex(0x8a1838), hex(0x4a0820), 4, 0.1f};
const Material kTongue = {hex(0xff6a8a), hex(0xa02850), 4, 0.3f};

// Everything of the body squashes about the foot point and rises with the hop.
class Squash {
public:
    explicit Squash(const Pose& pose) : _pose(pose) {}

    Shape operator()(const Shape& s) const
    {
        return moved(stretched(s, kFoot, _pose.squashX, _pose.squashY), {0, kTop - _pose.hop});
    }
    Vec2 at(Vec2 p) const
    {
        return Vec2{kFoot.x + (p.x - kFoot.x) * _pose.squashX,
                    kFoot.y + (p.y - kFoot.y) * _pose.squashY + kTop - _pose.hop};
    }

private:
    const Pose& _pose;
};

// The tail, behind the body: a curl that ends in a tuft.
void drawTail(Canvas& c, const Squash& body)
{
    std::vector<Vec2> curl;
    for (int i = 0; i <= 40; ++i) {
        const float t = float(i) / 40;
        const float a = -0.2f + t * 4.6f;
        const float r = 22 * (1 - 0.62f * t);
        curl.push_back(Vec2{122 + 10 * t, 122 - 14 * t} + Vec2{std::cos(a), -std::sin(a)} * r * t);
    }
    drawPart(c, body(stroke(curl, 7.5f, 3.0f)), kFurDark);
    drawPart(c, body(circle(curl.back(), 6)), kFur);
}

// Antennae with their orbs, behind the head.
void drawAntennae(Canvas& c, const Pose& pose, const Squash& body)
{
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        const float droop = 1 - pose.antennae;
        const Vec2 root{80 + s * 14, 62};
        const Vec2 tip{80 + s * (30 + 10 * droop), 20 + 26 * droop};
        const Vec2 bend{80 + s * (16 + 14 * droop), 34 + 10 * droop};
        drawPart(c, body(stroke(bezier(root, bend, tip, 12), 3.2f, 2.0f)), kFurDark);
        const Vec2 orb = body.at(tip);
        sparkle(c, orb, 12 + 16 * pose.orbs, hex(0xffd860), 0.35f + 0.65f * pose.orbs);
        drawPart(c, circle(orb, 6.5f), {mix(hex(0xe8d080), kOrb.lit, pose.orbs), kOrb.shade, 6, 0.9f});
    }
}

void drawEars(Canvas& c, const Squash& body)
{
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        const Shape ear = polygon({{80 + s * 26, 64}, {80 + s * 56, 44}, {80 + s * 46, 82}});
        const Shape earRound = offset(ear, 3);
        drawPart(c, body(earRound), kFur);
        drawPart(c, body(offset(polygon({{80 + s * 32, 66}, {80 + s * 50, 53}, {80 + s * 44, 76}}), 1)), kInnerEar,
                 Ink{hex(0x0d0a1a), 0});
    }
}

// Feet rise with the hop but keep their shape.
void drawFeet(Canvas& c, const Pose& pose)
{
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        drawPart(c, moved(ellipse({80 + s * 20, 153}, 15, 8), {0, kTop - pose.hop}), kFurDark);
    }
}

// Arms: hanging ones behind the body's sides, raised ones in front of it;
// each call draws the arm only when it is the kind asked for.
void drawArm(Canvas& c, const Pose& pose, const Squash& body, int side, bool raised)
{
    const float s = float(side);
    const float lift = side < 0 ? pose.armLeft : pose.armRight;
    if ((lift > 1.6f) != raised) {
        return;
    }
    const Vec2 shoulder{80 + s * (raised ? 42.0f : 38.0f), 112};
    const float reach = raised ? 36.0f : 22.0f;
    const Vec2 hand = shoulder + Vec2{s * std::sin(0.5f + lift), std::cos(0.5f + lift)} * reach;
    drawPart(c, body(capsule(shoulder, hand, 7.5f, 6.5f)), kFur);
    drawPart(c, body(circle(hand, 7.4f)), kFur);
}

// The furry body with its belly and a tuft of fur on top.
void drawBody(Canvas& c, const Squash& body)
{
    const Shape bodyShape = rippled(blendUnite(ellipse({80, 116}, 50, 40), ellipse({80, 90}, 40, 36), 14), {80, 104},
                                    1.1f, 26);
    drawPart(c, body(bodyShape), kFur);
    castShadow(c, body(ellipse({80, 126}, 30, 24)), {0, 3}, 0.2f);
    drawPart(c, body(intersect(ellipse({80, 126}, 31, 25), offset(bodyShape, -3))), kBelly, Ink{hex(0x0d0a1a), 0});
    // Fur strokes on the belly's edge and the head.
    for (int i = 0; i < 5; ++i) {
        const float a = -2.5f + float(i) * 0.28f;
        const Vec2 p{80 + std::cos(a) * 31, 126 + std::sin(a) * 25};
        c.fill(body(capsule(p, p + Vec2{std::cos(a) * 5, std::sin(a) * 5}, 1.0f, 0.3f)), hex(0x2aa596));
    }
    for (int i = -1; i <= 1; ++i) {
        const float fi = float(i);
        drawPart(c, body(capsule({80 + fi * 7, 60}, {80 + fi * 13, 45 - (i == 0 ? 5.0f : 0.0f)}, 5.5f, 1.2f)), kFur);
    }
}

// Motion marks beside the raised right hand.
void drawWave(Canvas& c, const Pose& pose, const Squash& body)
{
    const Vec2 hand = Vec2{122, 112} + Vec2{std::sin(0.5f + pose.armRight), std::cos(0.5f + pose.armRight)} * 36;
    for (int i = 0; i < 2; ++i) {
        const float r = 13 + float(i) * 6;
        c.fill(body(stroke(arc(hand, r, -1.2f, -0.2f, 10), 1.5f, 1.5f)), hex(0xbfe8ff));
    }
}

void drawCheeks(Canvas& c, const Squash& body)
{
    for (int side = -1; side <= 1; side += 2) {
        c.fill(body(ellipse({80 + float(side) * 32, 110}, 8, 4.5f)), hex(0xff6f9c), 0.75f);
    }
}

// The upper lid comes down over the eye in fur colour.
void drawLid(Canvas& c, const Pose& pose, const Squash& body, Vec2 centre, const Shape& eye)
{
    const float top = centre.y - 15.5f + 31 * pose.lids;
    const Shape lid = intersect(offset(eye, 1.5f), rect(centre.x - 20, centre.y - 20, centre.x + 20, top));
    drawPart(c, body(lid), kFur, Ink{hex(0x0d0a1a), 0});
    c.fill(body(stroke({{centre.x - 13, top + 1}, {centre.x, top + 2.5f}, {centre.x + 13, top + 1}}, 1.6f, 1.6f)),
           hex(0x0d0a1a));
}

void drawEye(Canvas& c, const Pose& pose, const Squash& body, int side)
{
    const float s = float(side);
    const Vec2 centre{80 + s * 18, 92};
    const Shape eye = ellipse(centre, 13, 15.5f);
    if (pose.sleeping) {
        // Shut: a curved lid line.
        c.fill(body(stroke(arc(centre + Vec2{0, -4}, 10, 0.35f, 2.8f, 16), 1.9f, 1.9f)), hex(0x0d0a1a));
        return;
    }
    drawPart(c, body(eye), kEyeWhite);
    const Vec2 iris = centre + Vec2{pose.look + s * 1.5f, 2};
    drawPart(c, body(intersect(circle(iris, 9.5f), eye)), kIris, Ink{hex(0x1a0c3a), 1.2f});
    c.fill(body(circle(iris + Vec2{0, 0.5f}, pose.pupil * 0.75f)), hex(0x0a0616));
    c.fill(body(circle(iris + Vec2{-4, -5}, 3.4f)), hex(0xffffff));
    c.fill(body(circle(iris + Vec2{4, 4}, 1.5f)), hex(0xffffff));
    if (pose.lids > 0) {
        drawLid(c, pose, body, centre, eye);
    }
}

void drawMouth(Canvas& c, const Pose& pose, const Squash& body)
{
    if (pose.grin > 0) {
        const Shape mouth = intersect(ellipse({80, 116}, 9 + 4 * pose.grin, 4 + 7 * pose.grin),
                                      rect(60, 116, 100, 140));
        drawPart(c, body(mouth), kMouth, Ink{hex(0x0d0a1a), 1.8f});
        drawPart(c, body(intersect(ellipse({80, 124 + 3 * pose.grin}, 6, 4), mouth)), kTongue, Ink{hex(0x0d0a1a), 0});
    } else {
        c.fill(body(stroke(arc({80, 110}, 7, 0.5f, 2.64f, 12), 1.7f, 1.7f)), hex(0x0d0a1a));
    }
}

// A drifting Z, in the typeface of the intro.
void drawSleepingZ(Canvas& c)
{
    const Shape z = glyph('Z', boxMetrics(114, 30 + kTop, 16, 17));
    c.fill(offset(z, 1.8f), hex(0x0d0a1a));
    c.fill(z, hex(0xbfe8ff));
    const Shape small = glyph('Z', boxMetrics(134, 14 + kTop, 10, 11));
    c.fill(offset(small, 1.5f), hex(0x0d0a1a));
    c.fill(small, hex(0x8fc8ff));
}

// The frame at `scale` pixels per unit of its layout.
Canvas draw(const Pose& pose, float scale)
{
    Canvas c(int(std::ceil(float(kVorkelSize.width) * scale)), int(std::ceil(float(kVorkelSize.height) * scale)),
             Color(), scale);
    const Squash body(pose);
    floorGlow(c, {80, 160 + kTop}, 58 - pose.hop * 0.8f, 9 - pose.hop * 0.12f, hex(0x163a4a));
    drawTail(c, body);
    drawAntennae(c, pose, body);
    drawEars(c, body);
    drawFeet(c, pose);
    drawArm(c, pose, body, -1, false);
    drawArm(c, pose, body, 1, false);
    drawBody(c, body);
    drawArm(c, pose, body, -1, true);
    drawArm(c, pose, body, 1, true);
    if (pose.waving) {
        drawWave(c, pose, body);
    }
    drawCheeks(c, body);
    for (int side = -1; side <= 1; side += 2) {
        drawEye(c, pose, body, side);
    }
    drawMouth(c, pose, body);
    if (pose.sleeping) {
        drawSleepingZ(c);
    }
    if (pose.twinkle) {
        sparkle(c, body.at({126, 30}), 14, hex(0xffe9a0));
        sparkle(c, body.at({30, 60}), 9, hex(0xbfe8ff));
    }
    return c;
}

}  // namespace

std::vector<Canvas> vorkel()
{
    return parallelFrames(int(std::size(kPoses)), [](int k) { return draw(kPoses[k], 1); });
}

Canvas vorkelWaving(float scale)
{
    return draw(kPoses[std::size(kPoses) - 1], scale);
}
