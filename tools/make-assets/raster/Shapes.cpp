// Signed distance shapes of the data generator.
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// Builds 2D shapes as a distance function, negative inside, paired with a box that tells painters
// where to evaluate it. Basic shapes measure a point directly; combinators capture copies of other
// shapes and combine their distances or map the point back before asking them, adjusting the box
// to match. bezier and arc produce point lists of the kind polygon and stroke take. Distances must
// stay close to true lengths near the edge, because antialiasing reads them as such.
Vec2 operator+(Vec2 a, Vec2 b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, Vec2 b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec2 operator*(Vec2 a, float k)
{
    return {a.x * k, a.y * k};
}
float dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
float length(Vec2 a)
{
    return std::sqrt(dot(a, a));
}

// A zero vector stays zero instead of dividing by zero, so flat spots have no direction.
Vec2 normalized(Vec2 a)
{
    const float l = length(a);
    return l > 0 ? a * (1 / l) : Vec2{0, 0};
}

Vec2 lerp(Vec2 a, Vec2 b, float t)
{
    return a + (b - a) * t;
}
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The angle is in radians and turns the x axis towards the y axis: (1, 0) by a quarter turn
// becomes (0, 1).
Vec2 rotated(Vec2 a, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

Box boxUnion(const Box& a, const Box& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Boxes that do not meet give an inverted box, with a lower bound above its upper one.
Box boxIntersection(const Box& a, const Box& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Box grown(const Box& a, float margin)
{
    return {a.x0 - margin, a.y0 - margin, a.x1 + margin, a.y1 + margin};
}

// Central differences over one unit, at the cost of four distance evaluations; where they cancel
// out the result is the zero vector.
Vec2 Shape::gradient(Vec2 p) const
{
    const float h = 0.5f;
    return normalized(
        {distance({p.x + h, p.y}) - distance({p.x - h, p.y}), distance({p.x, p.y + h}) - distance({p.x, p.y - h})});
}

namespace {

// Needs at least one point, which seeds the box.
Box pointsBox(const std::vector<Vec2>& points, float margin)
{
    Box b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec2& p : points) {
        b = boxUnion(b, Box{p.x, p.y, p.x, p.y});
    }
    return grown(b, margin);
}

float cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

// Segment a-b with round ends of radius ra at a and rb at b.
float unevenCapsule(Vec2 p, Vec2 a, Vec2 b, float ra, float rb)
{
    p = p - a;
    const Vec2 pb = b - a;
    const float h = dot(pb, pb);
    const float d = ra - rb;
    // This also catches a equal to b, as in a one-point stroke, and keeps the division by h and
    // the root of h - d * d below valid.
    if (h <= d * d + 1e-6f) {
        // One end swallows the other: the larger circle is the shape.
        return ra >= rb ? length(p) - ra : length(p - pb) - rb;
    }
    // q is the point in units of the segment's length: y runs from 0 at a to 1 at b, x is the
    // offset to the side, folded because both sides are alike.
    Vec2 q{dot(p, Vec2{pb.y, -pb.x}) / h, dot(p, pb) / h};
    q.x = std::fabs(q.x);
    // c is normal to the slanted side and as long as the segment, so k is the position along that
    // side and m the distance from a along the normal. With a = (0, 0), b = (10, 0), radii 3 and 1
    // and p = (5, 4), q is (0.4, 0.5), k about 4.1 and m about 4.92, giving 1.92.
    const Vec2 c{std::sqrt(h - d * d), d};
    const float k = cross(c, q);
    const float m = dot(c, q);
    const float n = dot(q, q);
    // Before the side begins the round end at a is nearest; past c.x it is the one at b.
    if (k < 0) {
        return std::sqrt(h * n) - ra;
    }
    if (k > c.x) {
        return std::sqrt(h * (n + 1 - 2 * q.y)) - rb;
    }
    return m - ra;
}

}  // namespace

Shape circle(Vec2 centre, float radius)
{
    return {[=](Vec2 p) { return length(p - centre) - radius; },
            grown(Box{centre.x, centre.y, centre.x, centre.y}, radius + 1)};
}

// Turns the point back instead of the ellipse. With radii 4 and 2, a point 6 along the long axis
// has f = 1.5 and gradient length 0.25, giving 2. That is exact on the axes and approximate
// elsewhere. The box uses the larger radius both ways, so it holds at any angle.
Shape ellipse(Vec2 centre, float rx, float ry, float angle)
{
    const float reach = std::max(rx, ry) + 1;
    return {[=](Vec2 p) {
                const Vec2 q = rotated(p - centre, -angle);
                const Vec2 u{q.x / rx, q.y / ry};
                const float f = length(u);
                // At the centre the gradient has no direction, so the distance to the nearest rim
                // is returned directly.
                if (f < 1e-6f) {
                    return -std::min(rx, ry);
                }
                // First-order distance: the implicit value over its gradient's length.
                const Vec2 g{u.x / (rx * f), u.y / (ry * f)};
                return (f - 1) / length(g);
            },
            grown(Box{centre.x, centre.y, centre.x, centre.y}, reach)};
}

// half includes the rounding, so radius should not exceed its smaller side. With half (5, 3) and
// radius 1, a point 7 to the right has q = (3, -2) and distance 3 - 1 = 2.
Shape box(Vec2 centre, Vec2 half, float radius, float angle)
{
    const float reach = length(half) + 1;
    return {[=](Vec2 p) {
                const Vec2 q0 = rotated(p - centre, -angle);
                const Vec2 q{std::fabs(q0.x) - half.x + radius, std::fabs(q0.y) - half.y + radius};
                const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
                return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            },
            angle == 0 ? Box{centre.x - half.x - 1, centre.y - half.y - 1, centre.x + half.x + 1, centre.y + half.y + 1}
                       : grown(Box{centre.x, centre.y, centre.x, centre.y}, reach)};
}

// Expects x0 <= x1 and y0 <= y1, otherwise the half sizes turn negative.
Shape rect(float x0, float y0, float x1, float y1, float radius)
{
    return box({(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, radius);
}

Shape capsule(Vec2 a, Vec2 b, float ra, float rb)
{
    const float r = std::max(ra, rb);
    Box bounds = boxUnion(Box{a.x, a.y, a.x, a.y}, Box{b.x, b.y, b.x, b.y});
    return {[=](Vec2 p) { return unevenCapsule(p, a, b, ra, rb); }, grown(bounds, r + 1)};
}

Shape capsule(Vec2 a, Vec2 b, float r)
{
    return capsule(a, b, r, r);
}

// Takes at least one point, in either winding, and closes the outline from last to first. The
// vertices are shared, so copying the shape does not copy them.
Shape polygon(const std::vector<Vec2>& points)
{
    auto v = std::make_shared<const std::vector<Vec2>>(points);
    return {[v](Vec2 p) {
                const std::vector<Vec2>& pts = *v;
                const size_t n = pts.size();
                float best = dot(p - pts[0], p - pts[0]);
                float sign = 1;
                for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
                    const Vec2 e = pts[j] - pts[i];
                    const Vec2 w = p - pts[i];
                    const float ee = dot(e, e);
                    // Repeated points make an edge of no length, which is measured as a point.
                    const float t = ee > 0 ? std::clamp(dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
                    const Vec2 b = w - e * t;
                    best = std::min(best, dot(b, b));
                    // Even-odd test: each edge crossed by a horizontal ray from p flips the sign.
                    // Pairing >= with < counts a vertex shared by two edges once.
                    const bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
                        sign = -sign;
                    }
                }
                return sign * std::sqrt(best);
            },
            pointsBox(points, 1)};
}

// Spreads the radii evenly by point index, not by length: three points from 4 to 2 get 4, 3, 2. A
// single point takes r0, avoiding a division by zero.
Shape stroke(const std::vector<Vec2>& points, float r0, float r1)
{
    std::vector<float> radii(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        radii[i] = points.size() > 1 ? lerp(r0, r1, float(i) / float(points.size() - 1)) : r0;
    }
    return stroke(points, radii);
}

// Needs at least one point and a radius for each.
Shape stroke(const std::vector<Vec2>& points, const std::vector<float>& radii)
{
    struct Segment {
        Vec2 a, b;
        float ra, rb;
        Box bounds;
    };
    auto segments = std::make_shared<std::vector<Segment>>();
    float widest = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const float r = std::max(radii[i], radii[i + 1]);
        widest = std::max(widest, r);
        const Box b = grown(boxUnion(Box{points[i].x, points[i].y, points[i].x, points[i].y},
                                     Box{points[i + 1].x, points[i + 1].y, points[i + 1].x, points[i + 1].y}),
                            r);
        segments->push_back({points[i], points[i + 1], radii[i], radii[i + 1], b});
    }
    // One point makes no pair in the loop above, so a segment of no length stands in and draws a
    // circle.
    if (points.size() == 1) {
        segments->push_back({points[0], points[0], radii[0], radii[0],
                             grown(Box{points[0].x, points[0].y, points[0].x, points[0].y}, radii[0])});
        widest = radii[0];
    }
    return {[segments](Vec2 p) {
                float best = std::numeric_limits<float>::max();
                for (const Segment& s : *segments) {
                    // Distance to the segment's box is a lower bound of its distance.
                    const float dx = std::max({s.bounds.x0 - p.x, 0.0f, p.x - s.bounds.x1});
                    const float dy = std::max({s.bounds.y0 - p.y, 0.0f, p.y - s.bounds.y1});
                    const float boxDistance2 = dx * dx + dy * dy;
                    // A box that does not contain p cannot improve a best that is already zero or
                    // negative; testing that first also keeps the squared comparison to positive
                    // values. The first segment is always measured, as the square of the starting
                    // best overflows to infinity.
                    if (boxDistance2 > 0 && (best <= 0 || boxDistance2 >= best * best)) {
                        continue;
                    }
                    best = std::min(best, unevenCapsule(p, s.a, s.b, s.ra, s.rb));
                }
                return best;
            },
            pointsBox(points, widest + 1)};
}

Shape unite(const Shape& a, const Shape& b)
{
    return {[a, b](Vec2 p) { return std::min(a(p), b(p)); }, boxUnion(a.bounds, b.bounds)};
}

// Needs at least one shape. Each step wraps the previous result, so every point evaluates the
// whole chain.
Shape unite(const std::vector<Shape>& shapes)
{
    Shape all = shapes[0];
    for (size_t i = 1; i < shapes.size(); ++i) {
        all = unite(all, shapes[i]);
    }
    return all;
}

// Skips shapes whose box is further than reach from the point, so distances are capped at reach.
// Keep reach at half a pixel or more: at scale 1 a reach of 0.2 would make fill see a coverage of
// 0.3 in empty parts of the bounds.
Shape uniteNear(const std::vector<Shape>& shapes, float reach)
{
    auto members = std::make_shared<const std::vector<Shape>>(shapes);
    Box bounds = shapes[0].bounds;
    for (const Shape& s : shapes) {
        bounds = boxUnion(bounds, s.bounds);
    }
    return {[members, reach](Vec2 p) {
                float best = reach;
                for (const Shape& s : *members) {
                    const Box b = grown(s.bounds, reach);
                    if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) {
                        best = std::min(best, s(p));
                    }
                }
                return best;
            },
            bounds};
}

// k must be above zero. Where the distances differ by k or more this is the plain minimum; nearer
// together the seam is filled: da = db = 1 with k = 2 gives h = 0.5 and 1 - 0.5 = 0.5.
Shape blendUnite(const Shape& a, const Shape& b, float k)
{
    return {[a, b, k](Vec2 p) {
                const float da = a(p), db = b(p);
                const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
                return lerp(db, da, h) - k * h * (1 - h);
            },
            grown(boxUnion(a.bounds, b.bounds), k)};
}

Shape subtract(const Shape& a, const Shape& b)
{
    return {[a, b](Vec2 p) { return std::max(a(p), -b(p)); }, a.bounds};
}

Shape intersect(const Shape& a, const Shape& b)
{
    return {[a, b](Vec2 p) { return std::max(a(p), b(p)); }, boxIntersection(a.bounds, b.bounds)};
}

// A negative r shrinks the shape, and the box is then left as it was.
Shape offset(const Shape& a, float r)
{
    return {[a, r](Vec2 p) { return a(p) - r; }, grown(a.bounds, std::max(r, 0.0f))};
}

Shape moved(const Shape& a, Vec2 by)
{
    return {[a, by](Vec2 p) { return a(p - by); },
            Box{a.bounds.x0 + by.x, a.bounds.y0 + by.y, a.bounds.x1 + by.x, a.bounds.y1 + by.y}};
}

// The box encloses the four turned corners of the old one, so repeated turns can only loosen it.
Shape turned(const Shape& a, Vec2 pivot, float angle)
{
    const Vec2 corners[4] = {
        {a.bounds.x0, a.bounds.y0}, {a.bounds.x1, a.bounds.y0}, {a.bounds.x0, a.bounds.y1}, {a.bounds.x1, a.bounds.y1}};
    std::vector<Vec2> turnedCorners;
    for (const Vec2& c : corners) {
        turnedCorners.push_back(pivot + rotated(c - pivot, angle));
    }
    return {[a, pivot, angle](Vec2 p) { return a(pivot + rotated(p - pivot, -angle)); }, pointsBox(turnedCorners, 0)};
}

// Multiplying by k restores true lengths, so k must be positive. For a circle of radius 3 about
// the pivot and k = 2, a point 8 away gives (4 - 3) * 2 = 2, which is 8 - 6.
Shape scaled(const Shape& a, Vec2 pivot, float k)
{
    const Vec2 lo = pivot + (Vec2{a.bounds.x0, a.bounds.y0} - pivot) * k;
    const Vec2 hi = pivot + (Vec2{a.bounds.x1, a.bounds.y1} - pivot) * k;
    return {[a, pivot, k](Vec2 p) { return a(pivot + (p - pivot) * (1 / k)) * k; },
            Box{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
}

// The box's left and right sides swap: 2..5 mirrored about 10 becomes 15..18.
Shape mirrored(const Shape& a, float axis)
{
    return {[a, axis](Vec2 p) {
                return a({2 * axis - p.x, p.y});
            },
            Box{2 * axis - a.bounds.x1, a.bounds.y0, 2 * axis - a.bounds.x0, a.bounds.y1}};
}

Shape stretched(const Shape& a, Vec2 pivot, float kx, float ky)
{
    const Vec2 lo{pivot.x + (a.bounds.x0 - pivot.x) * kx, pivot.y + (a.bounds.y0 - pivot.y) * ky};
    const Vec2 hi{pivot.x + (a.bounds.x1 - pivot.x) * kx, pivot.y + (a.bounds.y1 - pivot.y) * ky};
    // Uneven stretching has no single correct factor; the smaller one keeps outside distances from
    // being overstated. Both factors must be positive.
    const float k = std::min(kx, ky);
    return {[a, pivot, kx, ky, k](Vec2 p) {
                return a({pivot.x + (p.x - pivot.x) / kx, pivot.y + (p.y - pivot.y) / ky}) * k;
            },
            Box{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
}

// amount must not be zero, as it divides. A whole count makes the wave meet itself where atan2
// jumps from pi to -pi.
Shape rippled(const Shape& a, Vec2 centre, float amount, float count)
{
    return {[a, centre, amount, count](Vec2 p) {
                // Only the rim ripples; deeper inside the distance is left alone,
                // so the shading inside stays smooth.
                const float d = a(p);
                const float angle = std::atan2(p.y - centre.y, p.x - centre.x);
                // The ripple has full weight at the rim and fades to none 3 * amount inside: for
                // amount 2, half at -3 and zero at -6.
                return d + amount * std::sin(angle * count) * std::clamp(1 + d / (3 * amount), 0.0f, 1.0f);
            },
            grown(a.bounds, amount)};
}

// Returns n + 1 points including both ends, evenly spaced in t rather than in length; n must be at
// least 1.
std::vector<Vec2> bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n)
{
    std::vector<Vec2> points;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        points.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
    return points;
}

std::vector<Vec2> bezier(Vec2 p0, Vec2 p1, Vec2 p2, int n)
{
    std::vector<Vec2> points;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        points.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
    }
    return points;
}

// Angles are in radians, and a1 below a0 runs the other way. A full turn repeats the first point
// at the end.
std::vector<Vec2> arc(Vec2 centre, float radius, float a0, float a1, int n)
{
    std::vector<Vec2> points;
    for (int i = 0; i <= n; ++i) {
        const float a = lerp(a0, a1, float(i) / float(n));
        points.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
}
