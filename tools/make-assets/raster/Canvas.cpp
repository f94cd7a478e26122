// The data generator's float RGB raster.
#include "Canvas.h"

#include <algorithm>
#include <cmath>

// Does float colour arithmetic and paints shapes onto a pixel raster. Painting starts from a
// Shape, whose bounds pixelRange turns into a clipped block of pixels; there the distance at each
// pixel centre becomes a coverage from 0 to 1, and the Paint is asked for a colour only where that
// is above zero. blend or add then changes the stored floats, which stay unclamped until rgb8, so
// light summed above 1 can still be spread by blur.
Color operator+(Color a, Color b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Color operator-(Color a, Color b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
Color operator*(Color a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}
Color operator*(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

Color hex(uint32_t rgb)
{
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
}

Color mix(Color a, Color b, float t)
{
    return a + (b - a) * t;
}
float luma(Color c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Needs at least one stop. With stops at 0, 0.5 and 1, t = 0.75 stops at the third and mixes it
// half and half with the second. Two stops at the same t make a hard step, the earlier one owning
// t itself.
Color gradient(const std::vector<ColorStop>& stops, float t)
{
    if (t <= stops.front().t) {
        return stops.front().color;
    }
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            const float span = stops[i].t - stops[i - 1].t;
            return mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].t) / span : 1.0f);
        }
    }
    return stops.back().color;
}

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

float smoothstep(float edge0, float edge1, float x)
{
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Paint solid(Color c)
{
    return [c](Vec2) { return c; };
}

// Projects the point on a-b, so the colour is constant across that line; a and b must differ,
// since ll divides. From (0, 0) to (10, 0), the point (2.5, 7) gives 25 / 100 = 0.25.
Paint linear(Vec2 a, Color from, Vec2 b, Color to)
{
    const Vec2 ab = b - a;
    const float ll = dot(ab, ab);
    return [=](Vec2 p) { return mix(from, to, clamp01(dot(p - a, ab) / ll)); };
}

// Samples only the shape's bounds plus two pixels, one drawing unit per pixel; the remaining
// values keep the far distance of 1e4.
Field::Field(const Shape& shape, int width, int height)
    : _width(width), _height(height), _values(size_t(width) * size_t(height), 1e4f)
{
    const int x0 = std::max(0, int(std::floor(shape.bounds.x0)) - 2);
    const int y0 = std::max(0, int(std::floor(shape.bounds.y0)) - 2);
    const int x1 = std::min(width, int(std::ceil(shape.bounds.x1)) + 2);
    const int y1 = std::min(height, int(std::ceil(shape.bounds.y1)) + 2);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            _values[size_t(y) * size_t(width) + size_t(x)] = shape({float(x) + 0.5f, float(y) + 0.5f});
        }
    }
}

float Field::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return 1e4f;
    }
    return _values[size_t(y) * size_t(_width) + size_t(x)];
}

Vec2 Field::normal(int x, int y) const
{
    return normalized({at(x + 1, y) - at(x - 1, y), at(x, y + 1) - at(x, y - 1)});
}

Canvas::Canvas(int width, int height, Color background, float scale)
    : _width(width), _height(height), _scale(scale), _pixels(size_t(width) * size_t(height), background)
{
}

// Capping alpha at 1 keeps mix from overshooting past c.
void Canvas::blend(int x, int y, Color c, float alpha)
{
    if (contains(x, y) && alpha > 0) {
        Color& p = at(x, y);
        p = mix(p, c, std::min(alpha, 1.0f));
    }
}

void Canvas::add(int x, int y, Color c)
{
    if (contains(x, y)) {
        at(x, y) = at(x, y) + c;
    }
}

// With scale 2, x from 1.2 to 3.3 gives floor(2.4) = 2 and ceil(6.6) + 1 = 8. A box off the canvas
// yields a start at or past the end, so the callers' loops do nothing.
void Canvas::pixelRange(const Box& b, int range[4]) const
{
    range[0] = std::max(0, int(std::floor(b.x0 * _scale)));
    range[1] = std::max(0, int(std::floor(b.y0 * _scale)));
    range[2] = std::min(_width, int(std::ceil(b.x1 * _scale)) + 1);
    range[3] = std::min(_height, int(std::ceil(b.y1 * _scale)) + 1);
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity)
{
    int r[4];
    pixelRange(shape.bounds, r);
    for (int y = r[1]; y < r[3]; ++y) {
        for (int x = r[0]; x < r[2]; ++x) {
            const Vec2 p = point(x, y);
            // The scale turns the distance into pixels: 0.5 on the edge, 1 from half a pixel
            // inside, 0 from half a pixel outside.
            const float coverage = clamp01(0.5f - shape(p) * _scale);
            if (coverage > 0) {
                blend(x, y, paint(p), coverage * opacity);
            }
        }
    }
}

void Canvas::glow(const Shape& shape, const Paint& paint, float strength)
{
    int r[4];
    pixelRange(shape.bounds, r);
    for (int y = r[1]; y < r[3]; ++y) {
        for (int x = r[0]; x < r[2]; ++x) {
            const Vec2 p = point(x, y);
            const float coverage = clamp01(0.5f - shape(p) * _scale);
            if (coverage > 0) {
                add(x, y, paint(p) * (coverage * strength));
            }
        }
    }
}

void Canvas::paste(const Canvas& other, int x, int y)
{
    for (int sy = 0; sy < other.height(); ++sy) {
        for (int sx = 0; sx < other.width(); ++sx) {
            if (contains(x + sx, y + sy)) {
                at(x + sx, y + sy) = other.at(sx, sy);
            }
        }
    }
}

// sigma must be above zero, as the weights divide by it. A sigma of 2 gives radius 6 and 13
// weights.
void Canvas::blur(float sigma)
{
    const int radius = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = std::exp(-float(i * i) / (2 * sigma * sigma));
        sum += kernel[size_t(i + radius)];
    }
    for (float& k : kernel) {
        k /= sum;
    }
    // Outside the canvas counts as black: glows fade out at the edges.
    std::vector<Color> line;
    for (int pass = 0; pass < 2; ++pass) {
        const int count = pass == 0 ? _height : _width;
        const int span = pass == 0 ? _width : _height;
        line.assign(size_t(span), Color());
        for (int j = 0; j < count; ++j) {
            // The line is copied first because results overwrite the canvas while neighbours still
            // need the old values.
            for (int i = 0; i < span; ++i) {
                line[size_t(i)] = pass == 0 ? at(i, j) : at(j, i);
            }
            for (int i = 0; i < span; ++i) {
                Color acc;
                for (int k = -radius; k <= radius; ++k) {
                    const int s = i + k;
                    if (s >= 0 && s < span) {
                        acc = acc + line[size_t(s)] * kernel[size_t(k + radius)];
                    }
                }
                (pass == 0 ? at(i, j) : at(j, i)) = acc;
            }
        }
    }
}

std::vector<uint8_t> Canvas::rgb8() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(_pixels.size() * 3);
    for (const Color& c : _pixels) {
        for (float v : {c.r, c.g, c.b}) {
            // Clamping comes before the cast, which is undefined for values a byte cannot hold.
            // Adding 0.5 rounds: 0.5 becomes floor(128.0) = 128.
            bytes.push_back(uint8_t(std::floor(clamp01(v) * 255.0f + 0.5f)));
        }
    }
    return bytes;
}
