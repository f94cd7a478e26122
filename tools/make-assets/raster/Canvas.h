// The data generator's raster: a float RGB picture with antialiased filling of
// shapes given by signed distance, over-blending, additive light and blurs.
// Every picture of the data set is painted on one of these and only turned into
// 8-bit RGB when it is written. A canvas may have a scale, pixels per unit of
// the drawing, so that one drawing can be painted at another size (the icons)
// with its edges still antialiased over one pixel. No locks: threads may share a canvas as long
// as no pixel is written by one while another reads or writes it (the title and
// the star fields fill their rows in parallel); fill, glow, paste and blur
// cover whole areas, so a canvas they work on belongs to one thread.
#ifndef QB_MAKE_ASSETS_CANVAS_H
#define QB_MAKE_ASSETS_CANVAS_H

#include "Shapes.h"

#include <cstdint>
#include <functional>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0;
};

Color operator+(Color a, Color b);
Color operator-(Color a, Color b);
Color operator*(Color a, float k);
Color operator*(Color a, Color b);
// The colour of a 0xRRGGBB word.
Color hex(uint32_t rgb);
Color mix(Color a, Color b, float t);
float luma(Color c);

struct ColorStop {
    float t;
    Color color;
};
// The colour at t along stops sorted by t, clamped beyond the first and last.
Color gradient(const std::vector<ColorStop>& stops, float t);

// Hermite step from 0 at edge0 to 1 at edge1, clamped.
float smoothstep(float edge0, float edge1, float x);
float clamp01(float x);

// The colour of a shape at a point: gradients, textures, shading.
using Paint = std::function<Color(Vec2)>;
Paint solid(Color c);
// Linear gradient from `from` at a to `to` at b, clamped beyond both ends.
Paint linear(Vec2 a, Color from, Vec2 b, Color to);

// A shape's signed distance sampled at the pixel centres of a raster, for
// effects that ask it many times per pixel (extrusions, bevels, outlines).
class Field {
public:
    Field(const Shape& shape, int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }
    // The distance at pixel x, y; points outside the raster count as far away.
    float at(int x, int y) const;
    // The outward normal at pixel x, y from central differences.
    Vec2 normal(int x, int y) const;

private:
    int _width;
    int _height;
    std::vector<float> _values;
};

class Canvas {
public:
    Canvas(int width, int height, Color background = Color(), float scale = 1);

    int width() const { return _width; }
    int height() const { return _height; }
    // Pixels per unit of the drawing: shapes, points and lengths handed to
    // fill and glow (and to the painters over a canvas) are in units, pixel
    // positions and paste and blur in pixels.
    float scale() const { return _scale; }
    // The drawing's point at the centre of pixel x, y.
    Vec2 point(int x, int y) const { return {(float(x) + 0.5f) / _scale, (float(y) + 0.5f) / _scale}; }
    // The pixels a box of the drawing touches: x0, y0, x1, y1 (exclusive ends,
    // clipped to the canvas).
    void pixelRange(const Box& box, int range[4]) const;
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }
    Color& at(int x, int y) { return _pixels[size_t(y) * size_t(_width) + size_t(x)]; }
    const Color& at(int x, int y) const { return _pixels[size_t(y) * size_t(_width) + size_t(x)]; }

    // Paints `c` over the pixel with the given opacity; points outside are ignored.
    void blend(int x, int y, Color c, float alpha);
    // Adds light to the pixel (stars, glows); points outside are ignored.
    void add(int x, int y, Color c);

    // Fills the shape with the paint, antialiased over one pixel at its edge.
    void fill(const Shape& shape, const Paint& paint, float opacity = 1);
    void fill(const Shape& shape, Color c, float opacity = 1) { fill(shape, solid(c), opacity); }
    // Adds the paint where the shape is, as light.
    void glow(const Shape& shape, const Paint& paint, float strength = 1);

    // Copies `other` with its top-left corner at x, y (clipped).
    void paste(const Canvas& other, int x, int y);
    // Separable Gaussian blur of the given standard deviation in pixels.
    void blur(float sigma);

    // Rows of R, G, B bytes, each channel rounded and clamped to 0..255.
    std::vector<uint8_t> rgb8() const;

private:
    int _width;
    int _height;
    float _scale;
    std::vector<Color> _pixels;
};

#endif
