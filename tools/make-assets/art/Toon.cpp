// Cartoon rendering for the get-ready items.
#include "Toon.h"

#include <algorithm>
#include <cmath>

namespace {

// Everything is painted pixel by pixel straight into the canvas. A shape is called for its signed
// distance, negative inside, which gives both the edge coverage and the depth that shadeAt turns
// into a surface normal. Nothing is layered or sorted, so calls must run from back to front, with
// a shadow cast after the parts it darkens and before the part that casts it. The glows add light
// to the pixels instead of covering them.
struct Vec3 {
    float x, y, z;
};

Vec3 unit(Vec3 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

float dot3(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

const Vec3 kLight = unit({-0.55f, -0.75f, 0.65f});
// Halfway between the light and the viewer on the z axis; the sum bisects the angle only because
// kLight already has length 1.
const Vec3 kHalf = unit({kLight.x, kLight.y, kLight.z + 1});

// The lit colour of a material at a point whose inward depth is s and whose
// outward direction in the picture plane is g.
Color shadeAt(const Material& m, float s, Vec2 g)
{
    Vec3 n{0, 0, 1};
    // A roundness of 0 skips this branch, as s is not negative, so nothing is divided by zero.
    if (s < m.roundness) {
        // A quarter-circle profile: vertical at the edge, flat at `roundness`.
        const float t = 1 - s / m.roundness;
        // With g of length 1, halfway in gives t = 0.5, slope 0.577 and n.z 0.866. The 1e-4 floor
        // caps the slope at 100 on the edge itself.
        const float slope = t / std::sqrt(std::max(1 - t * t, 1e-4f));
        n = unit({g.x * slope, g.y * slope, 1});
    }
    const float diffuse = std::max(0.0f, dot3(n, kLight));
    Color color = mix(m.shade, m.lit, smoothstep(0.15f, 0.7f, diffuse));
    // Light bounced from below rims the lower edges.
    color = color + hex(0x303050) * (0.25f * clamp01(n.y) * (1 - n.z));
    if (m.gloss > 0) {
        // Flat areas give about 0.89 to the 28th power, or 0.03, far below the 0.35 threshold, so
        // the highlight appears only where the edge bends toward the light.
        const float specular = std::pow(std::max(0.0f, dot3(n, kHalf)), 28.0f);
        color = mix(color, m.highlight, m.gloss * smoothstep(0.35f, 0.7f, specular));
    }
    return color;
}

}  // namespace

void drawPart(Canvas& c, const Shape& shape, const Material& m, const Ink& ink)
{
    drawPart(
        c, shape, [&m](Vec2) { return m; }, ink);
}

void drawPart(Canvas& c, const Shape& shape, const std::function<Material(Vec2)>& paint, const Ink& ink)
{
    int r[4];
    c.pixelRange(grown(shape.bounds, ink.width + 1), r);
    // Depths and widths are in the drawing's units; the edges are antialiased
    // over one pixel whatever the canvas's scale.
    const float s = c.scale();
    for (int y = r[1]; y < r[3]; ++y) {
        for (int x = r[0]; x < r[2]; ++x) {
            const Vec2 p = c.point(x, y);
            const float d = shape(p);
            // At scale 1 and width 2.2, coverage is full up to d = 1.7, half at 2.2 and gone at
            // 2.7.
            const float outer = clamp01(0.5f - (d - ink.width) * s);
            if (outer <= 0) {
                continue;
            }
            const float inner = clamp01(0.5f - d * s);
            Color color = ink.color;
            if (inner > 0) {
                // Mixing from ink keeps the background from showing between outline and fill. The
                // depth is clamped because inner is still above 0 up to half a pixel outside the
                // edge.
                color = mix(ink.color, shadeAt(paint(p), std::max(0.0f, -d), shape.gradient(p)), inner);
            }
            c.blend(x, y, color, outer);
        }
    }
}

void castShadow(Canvas& c, const Shape& shape, Vec2 by, float strength)
{
    const Shape moved_ = moved(shape, by);
    const Box b = moved_.bounds;
    const float s = c.scale();
    for (int y = std::max(0, int(b.y0 * s)); y < std::min(c.height(), int(b.y1 * s) + 1); ++y) {
        for (int x = std::max(0, int(b.x0 * s)); x < std::min(c.width(), int(b.x1 * s) + 1); ++x) {
            // Dividing by 3 spreads the soft edge over three pixels, centred on the outline.
            const float cover = clamp01(0.5f - moved_(c.point(x, y)) * s / 3);
            if (cover > 0) {
                c.at(x, y) = c.at(x, y) * (1 - strength * cover);
            }
        }
    }
}

void sparkle(Canvas& c, Vec2 at, float size, Color tint, float strength)
{
    const float s = c.scale();
    const int r = int(size * 1.2f * s), cx = int(at.x * s), cy = int(at.y * s);
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            const Vec2 q = c.point(x, y) - at;
            const float d = length(q) / size;
            // A round glow and two crossed rays that thin out toward their tips.
            const float glow = std::exp(-d * d * 9) * 0.9f;
            // The second factor ends the ray at size and cancels the first beyond it, where the
            // divisor can turn negative.
            const float rayH = clamp01(1 - std::fabs(q.y) / (0.09f * size * (1 - std::fabs(q.x) / size) + 0.35f))
                               * clamp01(1 - std::fabs(q.x) / size);
            const float rayV = clamp01(1 - std::fabs(q.x) / (0.09f * size * (1 - std::fabs(q.y) / size) + 0.35f))
                               * clamp01(1 - std::fabs(q.y) / size);
            const float light = strength * (glow + std::max(rayH, rayV));
            if (light > 0) {
                c.add(x, y, mix(tint, hex(0xffffff), clamp01(std::max(rayH, rayV) * 1.5f)) * light);
            }
        }
    }
}

void floorGlow(Canvas& c, Vec2 centre, float rx, float ry, Color color)
{
    const float s = c.scale();
    for (int y = int((centre.y - ry) * s); y <= int((centre.y + ry) * s); ++y) {
        for (int x = int((centre.x - rx) * s); x <= int((centre.x + rx) * s); ++x) {
            const Vec2 p = c.point(x, y);
            const float dx = (p.x - centre.x) / rx, dy = (p.y - centre.y) / ry;
            // Squaring k below lets the light fade out smoothly at the rim: halfway out k is 0.75
            // and the light 0.56.
            const float k = 1 - (dx * dx + dy * dy);
            if (k > 0) {
                c.add(x, y, color * (k * k));
            }
        }
    }
}
