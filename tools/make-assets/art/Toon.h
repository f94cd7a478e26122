// Cartoon rendering for the get-ready items: parts filled with a pillow-shaded
// material (the shape's distance field read as a rounded height, lit from the
// upper left), a dark ink outline, contact shadows between parts, and sparkles.
// Each call paints the canvas it is given, which is its thread's alone while it
// does (the items draw their frames in parallel, each on its own canvas).
// Shapes, points and sizes are in the canvas's drawing units (Canvas::scale).
#ifndef QB_MAKE_ASSETS_TOON_H
#define QB_MAKE_ASSETS_TOON_H

#include "raster/Canvas.h"

struct Material {
    Color lit;        // colour facing the light
    Color shade;      // colour turned away from it
    float roundness;  // pixels from the edge over which the surface bends down
    float gloss;      // strength of the highlight, 0 for matt
    Color highlight = {1, 1, 1};
};

struct Ink {
    Color color = {0.05f, 0.04f, 0.10f};
    float width = 2.2f;  // outline width in pixels, 0 for none
};

// Draws the shape as an outlined, shaded part, optionally with a paint that
// gives its colour before the lighting (stripes, panels).
void drawPart(Canvas& c, const Shape& shape, const Material& m, const Ink& ink = Ink());
void drawPart(Canvas& c, const Shape& shape, const std::function<Material(Vec2)>& paint, const Ink& ink = Ink());
// Darkens what is already drawn under the shape moved by `by`: the shadow a
// part casts on the parts behind it.
void castShadow(Canvas& c, const Shape& shape, Vec2 by, float strength);
// A four-pointed twinkle with a soft glow.
void sparkle(Canvas& c, Vec2 at, float size, Color tint, float strength = 1);
// A soft oval of light on the floor under an item.
void floorGlow(Canvas& c, Vec2 centre, float rx, float ry, Color color);

#endif
