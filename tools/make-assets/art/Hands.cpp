// The hands: a pair of white cartoon gloves with rolled blue-striped cuffs.
// Their six frames: open hands held low, raised with wiggling fingers,
// swinging together, the clap with its burst, springing apart into fists, and
// two thumbs up with a sparkle, which the screen holds.
#include "Art.h"
#include "ArtConstants.h"
#include "Toon.h"
#include "raster/Parallel.h"

#include <cmath>
#include <iterator>

namespace {

const Material kGlove = {hex(0xfdfdff), hex(0x8e94d0), 12, 0.35f};
const Material kCuff = {hex(0xeef0ff), hex(0x7a80c0), 7, 0.3f};
const Material kStripe = {hex(0x5a7cff), hex(0x202a90), 3, 0.3f};
const Material kBurst = {hex(0xffe25a), hex(0xff8a1a), 10, 0.5f};
const Ink kInk = {hex(0x0b0a1e), 2.2f};

struct HandPose {
    Vec2 wrist;    // in the picture
    float angle;   // turn of the whole hand, radians (positive leans it outward)
    float spread;  // fan of the fingers
    float curl;    // 0 straight fingers, 1 a fist
    float thumb;   // the thumb's rise above the horizontal, radians
    bool thumbUp;
};

const float kScale = 1.22f;

// Where a glove's parts go: each is drawn for the left side of the picture
// (thumb toward the middle) around the wrist at 0, 0, then scaled, turned and
// moved to the wrist, and mirrored for the right.
class Placement {
public:
    Placement(const HandPose& pose, bool right) : _pose(pose), _right(right) {}

    Shape operator()(const Shape& local) const
    {
        Shape s = moved(turned(scaled(local, {0, 0}, kScale), {0, 0}, -_pose.angle), _pose.wrist);
        return _right ? mirrored(s, _pose.wrist.x) : s;
    }

private:
    const HandPose& _pose;
    bool _right;
};

// A fist seen from the front, its thumb raised.
void drawThumbUp(Canvas& c, const Placement& place)
{
    drawPart(c, place(stroke(bezier({8, -28}, {14, -44}, {12, -56}, {13, -64}, 12), 8.5f, 7.5f)), kGlove, kInk);
    drawPart(c, place(box({0, -20}, {19, 17}, 10)), kGlove, kInk);
    for (int i = 0; i < 4; ++i) {
        const float y = -32 + float(i) * 8.5f;
        drawPart(c, place(capsule({-16, y}, {8 - float(i) * 2, y}, 4.6f)), kGlove, Ink{kInk.color, 1.6f});
    }
}

// The thumb behind the palm's edge; fingers with the index next to it.
void drawOpenHand(Canvas& c, const Placement& place, const HandPose& pose)
{
    const Vec2 thumbRoot{12, -14};
    const Vec2 thumbTip = thumbRoot + Vec2{std::cos(-pose.thumb), std::sin(-pose.thumb)} * 22;
    drawPart(c, place(capsule(thumbRoot, thumbTip, 7.2f, 6.4f)), kGlove, kInk);
    const float lengths[4] = {26, 29, 27, 21};
    const float bases[4] = {13, 4.5f, -4.5f, -13};
    for (int i = 0; i < 4; ++i) {
        const float a = -kPi / 2 + pose.spread * 0.16f * (1.5f - float(i));
        const float len = lengths[i] * (1 - 0.55f * pose.curl);
        const Vec2 base{bases[i], -32};
        const Vec2 tip = base + Vec2{std::cos(a), std::sin(a)} * len;
        drawPart(c, place(capsule(base, tip, 6.2f, 5.8f)), kGlove, kInk);
    }
    drawPart(c, place(box({0, -19}, {19, 18}, 11)), kGlove, kInk);
    // Creases of the palm.
    c.fill(place(stroke(bezier({-10, -27}, {-2, -23}, {6, -24}, {12, -29}, 10), 0.9f, 0.6f)), hex(0x9aa0d8));
    c.fill(place(stroke(bezier({-12, -17}, {-4, -13}, {2, -13}, {6, -17}, 10), 0.9f, 0.6f)), hex(0x9aa0d8));
}

// The rolled cuff with its stripe.
void drawCuff(Canvas& c, const Placement& place)
{
    const Shape cuff = polygon({{-20, 2}, {20, 2}, {24, 18}, {-24, 18}});
    drawPart(c, place(offset(cuff, 3)), kCuff, kInk);
    drawPart(c, place(rect(-24, 8, 24, 12)), kStripe, Ink{kInk.color, 0});
}

void drawHand(Canvas& c, const HandPose& pose, bool right)
{
    const Placement place(pose, right);
    if (pose.thumbUp) {
        drawThumbUp(c, place);
    } else {
        drawOpenHand(c, place, pose);
    }
    drawCuff(c, place);
}

// Both hands alike, one on each side of the middle.
struct Pose {
    float apart;                       // each wrist's distance from the middle
    float height;                      // of the wrists
    float angle, spread, curl, thumb;  // of each hand, as in HandPose
    bool thumbsUp;
    float burst;  // size of the clap's burst
    bool lines;   // motion lines of the swing
    bool sparkles;
};

// The frames in play order.
const Pose kPoses[] = {
    // apart, height, angle, spread, curl, thumb, thumbsUp, burst, lines, sparkles
    {62, 128, 0.12f, 0.6f, 0, 0.75f, false, 0, false, false},     // open hands, held low
    {66, 114, 0.24f, 1.3f, 0.1f, 0.75f, false, 0, false, false},  // raised, fingers wiggling
    {42, 112, -0.12f, 0.4f, 0, 1.0f, false, 0, true, false},      // swinging together
    {24, 110, 0, 0.1f, 0, 1.45f, false, 1, false, false},         // the clap: palm to palm
    {58, 118, 0.1f, 0, 1, 0.75f, true, 0.45f, false, false},      // springing apart into fists
    {62, 120, 0.18f, 0, 1, 0.75f, true, 0, false, true},          // thumbs up, held
};

Shape burstShape(Vec2 centre, float radius, int points)
{
    std::vector<Vec2> p;
    for (int i = 0; i < points * 2; ++i) {
        const float a = float(i) * kPi / float(points) - kPi / 2;
        const float r = i % 2 == 0 ? radius : radius * 0.55f;
        p.push_back(centre + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return polygon(p);
}

void drawBurst(Canvas& c, float size)
{
    const Vec2 at{112, 54};
    drawPart(c, burstShape(at, 76 * size, 14), kBurst, kInk);
    drawPart(c, burstShape(at, 46 * size, 14), {hex(0xffffff), hex(0xffe890), 6, 0.2f}, Ink{kInk.color, 0});
}

void drawSwingLines(Canvas& c)
{
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        for (int i = 0; i < 3; ++i) {
            const float y = 46 + float(i) * 16;
            c.fill(
                capsule({112 + s * (70 + float(i % 2) * 6), y}, {112 + s * (96 + float(i % 2) * 6), y + 4}, 2.0f, 0.6f),
                hex(0xa8d8ff));
        }
    }
}

Canvas draw(const Pose& pose)
{
    Canvas c(kHandsSize.width, kHandsSize.height);
    floorGlow(c, {112, 150}, 100, 8, hex(0x1a2040));
    if (pose.burst > 0) {
        drawBurst(c, pose.burst);
    }
    if (pose.lines) {
        drawSwingLines(c);
    }
    drawHand(c, {{112 - pose.apart, pose.height}, pose.angle, pose.spread, pose.curl, pose.thumb, pose.thumbsUp},
             false);
    drawHand(c, {{112 + pose.apart, pose.height}, pose.angle, pose.spread, pose.curl, pose.thumb, pose.thumbsUp}, true);
    if (pose.sparkles) {
        sparkle(c, {40, 20}, 20, hex(0xffe9a0));
        sparkle(c, {186, 24}, 16, hex(0xbfe8ff));
        sparkle(c, {112, 40}, 10, hex(0xffffff));
    }
    return c;
}

}  // namespace

std::vector<Canvas> hands()
{
    return parallelFrames(int(std::size(kPoses)), [](int k) { return draw(kPoses[k]); });
}
