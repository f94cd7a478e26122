// Shapes for the data generator as signed distance functions (pixels,
// negative inside) with a bounding box, and the operations that combine them.
// Distances are exact for the primitives and good approximations after the
// combinations; antialiasing and the pillow shading only need them near edges.
// A shape never changes once made, so several threads may ask it at once.
#ifndef QB_MAKE_ASSETS_SHAPES_H
#define QB_MAKE_ASSETS_SHAPES_H

#include <functional>
#include <vector>

struct Vec2 {
    float x = 0, y = 0;
};

Vec2 operator+(Vec2 a, Vec2 b);
Vec2 operator-(Vec2 a, Vec2 b);
Vec2 operator*(Vec2 a, float k);
float dot(Vec2 a, Vec2 b);
float length(Vec2 a);
Vec2 normalized(Vec2 a);
Vec2 lerp(Vec2 a, Vec2 b, float t);
// a turned by the angle (radians; y points down, so positive turns clockwise on screen).
Vec2 rotated(Vec2 a, float angle);
float lerp(float a, float b, float t);

struct Box {
    float x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box boxUnion(const Box& a, const Box& b);
Box boxIntersection(const Box& a, const Box& b);
Box grown(const Box& a, float margin);

struct Shape {
    std::function<float(Vec2)> distance;
    Box bounds;  // every point with distance < 1 lies inside

    float operator()(Vec2 p) const { return distance(p); }
    // The direction in which the distance grows fastest (outward normal).
    Vec2 gradient(Vec2 p) const;
};

Shape circle(Vec2 centre, float radius);
Shape ellipse(Vec2 centre, float rx, float ry, float angle = 0);
// A rectangle with rounded corners, turned about its centre.
Shape box(Vec2 centre, Vec2 half, float radius = 0, float angle = 0);
Shape rect(float x0, float y0, float x1, float y1, float radius = 0);
// A segment with round ends of radius ra at a and rb at b.
Shape capsule(Vec2 a, Vec2 b, float ra, float rb);
Shape capsule(Vec2 a, Vec2 b, float r);
// A closed polygon (either winding, may be concave).
Shape polygon(const std::vector<Vec2>& points);
// A line along the points whose half-width goes linearly from the first to the last radius.
Shape stroke(const std::vector<Vec2>& points, float r0, float r1);
// A line along the points with one half-width per point.
Shape stroke(const std::vector<Vec2>& points, const std::vector<float>& radii);

Shape unite(const Shape& a, const Shape& b);
Shape unite(const std::vector<Shape>& shapes);
// The union of many shapes, each asked only near its own box: points farther
// than `reach` from every box get the distance `reach`.
Shape uniteNear(const std::vector<Shape>& shapes, float reach);
// A with a smooth fillet of about k pixels where it meets b.
Shape blendUnite(const Shape& a, const Shape& b, float k);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
// Grown outward by r pixels (negative r shrinks).
Shape offset(const Shape& a, float r);
// The same shape moved, or turned by the angle about the pivot, or scaled about it.
Shape moved(const Shape& a, Vec2 by);
Shape turned(const Shape& a, Vec2 pivot, float angle);
Shape scaled(const Shape& a, Vec2 pivot, float k);
// Mirrored across the vertical line x = axis.
Shape mirrored(const Shape& a, float axis);
// Stretched about the pivot by kx across and ky down (squash and stretch).
Shape stretched(const Shape& a, Vec2 pivot, float kx, float ky);
// The shape with its edge rippled: `amount` pixels in and out, `count` times
// around the centre (fur, scallops).
Shape rippled(const Shape& a, Vec2 centre, float amount, float count);

// Points of the cubic Bezier curve p0..p3, n + 1 of them including both ends.
std::vector<Vec2> bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n = 24);
// Points of the quadratic Bezier curve p0..p2.
std::vector<Vec2> bezier(Vec2 p0, Vec2 p1, Vec2 p2, int n = 24);
// Points of a circular arc from angle a0 to a1 (radians, y down).
std::vector<Vec2> arc(Vec2 centre, float radius, float a0, float a1, int n = 24);

#endif
