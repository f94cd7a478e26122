// The data set's typeface: a bold, chamfered face drawn from bars, bowls and
// diagonals on a parametric grid. The font sheet rasterises it at 32 x 32 without
// antialiasing; the title draws the same letters large, tall and shaded, and its
// subtitle small, so the whole intro shares one lettering. No state: callable
// from any thread.
#ifndef QB_MAKE_ASSETS_GLYPHS_H
#define QB_MAKE_ASSETS_GLYPHS_H

#include "raster/Shapes.h"

struct GlyphMetrics {
    float left, top, right, bottom;  // the glyph's box
    float stem;                      // width of vertical strokes
    float bar;                       // thickness of horizontal strokes
    float chamfer;                   // cut of the outer corners
    float midTop, midBottom;         // the middle bar (E, H, B, ...)
};

// The metrics of the font sheet's 32 x 32 cells.
GlyphMetrics cellMetrics();
// The same design in a box of the given size with its top-left corner at x, y.
GlyphMetrics boxMetrics(float x, float y, float width, float height);

// The character set of the font sheet, in the order of its cells.
extern const char* const kCharacterSet;

// The outline of the character (one of the character set) in the metrics' coordinates.
Shape glyph(char c, const GlyphMetrics& m);

#endif
