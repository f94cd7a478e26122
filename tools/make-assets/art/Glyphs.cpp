// The chamfered typeface. Each letter is a union of bars, chamfered rings and
// slanted strokes, then cuts; all proportions derive from the metrics, so the
// same description serves the 32 x 32 cells and the title's large letters.
#include "Glyphs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

// Builds the outline of a character as a Shape by joining, clipping and cutting simple polygons.
// The metrics give the box and the stroke weights; glyph() copies them into a Letter, whose
// helpers turn them into stems, bars, rings and cuts, and make() picks the recipe for the
// character. y grows downwards, so a top is smaller than a bottom. Weights and chamfers come
// straight from the metrics, while small shifts are counted in 26ths of the box width and 28ths of
// its height, so they follow a box of another shape.
const char* const kCharacterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?0123456789:.";

// The values follow the field order of GlyphMetrics. The middle bar runs from 13 to 18, exactly
// one bar of 5, which lets the stacked rings of B and 8 share it.
GlyphMetrics cellMetrics()
{
    // 26 x 28 pixels in a 32 x 32 cell: 6 pixels between letters, 2 above and below.
    return {3, 2, 29, 30, 6, 5, 8, 13, 18};
}

GlyphMetrics boxMetrics(float x, float y, float width, float height)
{
    const float u = width / 26, v = height / 28;
    // Weights follow the smaller of the two scales, so stretching a box one way does not fatten
    // its strokes: 52 x 28 gives u = 2 and v = 1, and the stem stays 6.6.
    const float bar = 5 * std::min(u, v) * 1.05f;
    const float midTop = y + height * 11 / 28;
    return {x, y, x + width, y + height, 6 * std::min(u, v) * 1.1f, bar, 8 * std::min(u, v), midTop, midTop + bar};
}

namespace {

// A rectangle with its corners cut by the given sizes (top-left, top-right,
// bottom-right, bottom-left).
Shape oct(float x0, float y0, float x1, float y1, float tl, float tr, float br, float bl)
{
    // Cuts that would overlap along a side share it instead.
    const float w = x1 - x0, h = y1 - y0;
    // Shrinks both cuts in proportion until they just meet. The inner outline of P in a cell is 6
    // high with two cuts of about 4.78, so each becomes 3. Cuts only shrink here, so a later call
    // cannot undo what an earlier one ensured.
    auto fit = [](float& a, float& b, float side) {
        if (a + b > side) {
            const float k = side / (a + b);
            a *= k;
            b *= k;
        }
    };
    fit(tl, tr, w);
    fit(bl, br, w);
    fit(tl, bl, h);
    fit(tr, br, h);
    std::vector<Vec2> p;
    // `in` points back along the side just walked and `out` along the next one, so the points run
    // clockwise on screen. A corner without a cut adds one point instead of two equal ones.
    auto corner = [&p](Vec2 at, Vec2 in, Vec2 out, float cut) {
        if (cut > 0) {
            p.push_back(at + in * cut);
            p.push_back(at + out * cut);
        } else {
            p.push_back(at);
        }
    };
    corner({x0, y0}, {0, 1}, {1, 0}, tl);
    corner({x1, y0}, {-1, 0}, {0, 1}, tr);
    corner({x1, y1}, {0, -1}, {-1, 0}, br);
    corner({x0, y1}, {1, 0}, {0, -1}, bl);
    return polygon(p);
}

Shape bar(float x0, float y0, float x1, float y1)
{
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A stroke slanted between two horizontal ends: centred on xTop at yTop and on
// xBottom at yBottom, `width` wide measured horizontally.
Shape slant(float xTop, float yTop, float xBottom, float yBottom, float width)
{
    const float h = width / 2;
    return polygon({{xTop - h, yTop}, {xTop + h, yTop}, {xBottom + h, yBottom}, {xBottom - h, yBottom}});
}

// Holds copies of the metrics under short names, so the recipes below read as coordinates; it does
// not refer to the caller's metrics after construction.
class Letter {
public:
    explicit Letter(const GlyphMetrics& m)
        : L(m.left), T(m.top), R(m.right), B(m.bottom), V(m.stem), H(m.bar), C(m.chamfer), mt(m.midTop),
          mb(m.midBottom), cx((m.left + m.right) / 2), u((m.right - m.left) / 26), v((m.bottom - m.top) / 28)
    {
    }

    // A chamfered rectangle outline: the outer corners cut by the given sizes, the
    // inner ones by as much as keeps the diagonal strokes as thick as the others.
    Shape ring(float x0, float y0, float x1, float y1, float tl, float tr, float br, float bl) const
    {
        // 0.293 is 1 - 1/sqrt(2), which makes the diagonal as thick as the mean of stem and bar.
        // In a cell k is about 3.22, so an outer cut of 8 gives an inner one of 4.78 and a
        // diagonal 5.5 thick. Outer cuts smaller than k leave the inner corner square.
        const float k = 0.293f * (V + H);
        auto in = [k](float c) { return c > 0 ? std::max(0.0f, c - k) : 0.0f; };
        return subtract(oct(x0, y0, x1, y1, tl, tr, br, bl),
                        oct(x0 + V, y0 + H, x1 - V, y1 - H, in(tl), in(tr), in(br), in(bl)));
    }

    Shape stemLeft(float y0, float y1) const { return bar(L, y0, L + V, y1); }
    Shape stemRight(float y0, float y1) const { return bar(R - V, y0, R, y1); }
    Shape top(float x0, float x1) const { return bar(x0, T, x1, T + H); }
    Shape middle(float x0, float x1) const { return bar(x0, mt, x1, mb); }
    Shape bottom(float x0, float x1) const { return bar(x0, B - H, x1, B); }
    // Cuts the outer corners of the whole glyph box.
    Shape corners(float tl, float tr, float br, float bl) const { return oct(L, T, R, B, tl, tr, br, bl); }
    // The triangle that cuts the corner at `at` by `cut`; dx, dy point into the glyph.
    // It reaches past the corner's edges so that the cut leaves no slivers.
    Shape notch(Vec2 at, float dx, float dy, float cut) const
    {
        // The first two points lie on the cutting line itself, 2 beyond each edge, so the cut
        // still meets the edges at exactly `cut`. With dx = 1, dy = -1 and a cut of 4.8 they are
        // (6.8, 2) and (-2, -6.8) from the corner, on the line through (4.8, 0) and (0, -4.8).
        return polygon({at + Vec2{dx * cut, 0} + Vec2{dx, -dy} * 2, at + Vec2{0, dy * cut} + Vec2{-dx, dy} * 2,
                        at - Vec2{dx, dy} * 3});
    }
    // A V-shaped cut into the side at `at`, reaching `depth` along dx.
    Shape wedge(Vec2 at, float dx, float depth, float halfHeight) const
    {
        // The mouth lies 2 outside the side, so at the side itself the opening depends on the
        // depth too: for the 3 in a cell it is about 2.2 to either side of the centre.
        return polygon(
            {at + Vec2{-dx * 2, -halfHeight - 2}, at + Vec2{dx * depth, 0}, at + Vec2{-dx * 2, halfHeight + 2}});
    }
    // Stands on y1 and reaches up by one stem; a unit wider than high, 7 x 6 in a cell.
    Shape dot(float y1) const { return bar(cx - V / 2 - 0.5f * u, y1 - V, cx + V / 2 + 0.5f * u, y1); }

    Shape make(char c) const;

private:
    float L, T, R, B, V, H, C, mt, mb, cx, u, v;
};

Shape Letter::make(char c) const
{
    // Measured across, a slanted stroke is thinner than its horizontal width. For N in a cell 6.9
    // becomes about 5.7, close to the stem of 6.
    const float dw = V * 1.15f;  // horizontal width of a slanted stroke
    const float term = 3 * v;    // how far terminals reach past their bar
    switch (c) {
    // A solid block with the counter and the gap between the legs taken out; what stays between mt
    // and mb is the crossbar. The lower cut runs 1 past the bottom to open it fully.
    case 'A':
        return subtract(subtract(corners(C, C, 0, 0), oct(L + V, T + H, R - V, mt, C * 0.4f, C * 0.4f, 0, 0)),
                        bar(L + V, mb, R - V, B + 1));
    // Both rings include the strip from mt to mb, so the waist is one bar thick, not two.
    case 'B': return unite(ring(L, T, R - u, mb, 0, C, C * 0.6f, 0), ring(L, mt, R, B, 0, C * 0.6f, C, 0));
    // In a cell the opening runs from y = 10 to 22, leaving terminals 3 long beyond each bar.
    case 'C': return subtract(ring(L, T, R, B, C, C, C, C), bar(cx + u, T + H + term, R + 1, B - H - term));
    case 'D': return ring(L, T, R, B, 0, C * 1.3f, C * 1.3f, 0);
    case 'E':
        return intersect(unite({stemLeft(T, B), top(L, R), middle(L, R - 3 * u), bottom(L, R)}), corners(C, 0, 0, C));
    case 'F': return intersect(unite({stemLeft(T, B), top(L, R), middle(L, R - 3 * u)}), corners(C, 0, 0, 0));
    // The opening ends at mt, where the added bar forms the spur and joins the ring's right side.
    case 'G':
        return unite(subtract(ring(L, T, R, B, C, C, C, C), bar(cx + u, T + H + term * 0.7f, R + 1, mt)),
                     bar(cx, mt, R, mb));
    case 'H': return unite({stemLeft(T, B), stemRight(T, B), middle(L, R)});
    case 'I': {
        const float serif = V * 7 / 6;
        return unite({bar(cx - V / 2, T, cx + V / 2, B), bar(cx - serif, T, cx + serif, T + H),
                      bar(cx - serif, B - H, cx + serif, B)});
    }
    case 'J':
        return intersect(unite({stemRight(T, B), bottom(L, R), stemLeft(mb - term, B), top(cx - 3 * u, R)}),
                         corners(0, 0, C, C));
    case 'K': {
        // The lower leg branches off the upper arm's centre line.
        const Vec2 armTop{R - dw / 2, T}, armFoot{L + V + dw / 2 - u, mb};
        // Where along the arm its centre line reaches mt: in a cell (13 - 2) / (18 - 2) = 0.6875,
        // so the leg starts at x of about 15.9.
        const float t = (mt - armTop.y) / (armFoot.y - armTop.y);
        return unite({stemLeft(T, B), slant(armTop.x, armTop.y, armFoot.x, armFoot.y, dw),
                      slant(lerp(armTop.x, armFoot.x, t), mt, R - dw / 2, B, dw)});
    }
    case 'L': return intersect(unite(stemLeft(T, B), bottom(L, R)), corners(0, 0, 0, C));
    case 'M':
        return unite({stemLeft(T, B), stemRight(T, B), slant(L + dw / 2, T, cx, mb + 2 * v, dw),
                      slant(R - dw / 2, T, cx, mb + 2 * v, dw)});
    case 'N': return unite({stemLeft(T, B), stemRight(T, B), slant(L + dw / 2, T, R - dw / 2, B, dw)});
    case 'O': return ring(L, T, R, B, C, C, C, C);
    case 'P': return unite(stemLeft(T, B), ring(L, T, R, mb, 0, C, C, 0));
    // The tail passes the box by one unit to the right and below. In a cell it ends at 30 and 31,
    // still inside the 32 pixels.
    case 'Q': return unite(ring(L, T, R, B, C, C, C, C), slant(cx + 2 * u, mb, R - dw / 2 + u, B + v, dw));
    case 'R': return unite({stemLeft(T, B), ring(L, T, R, mb, 0, C, C, 0), slant(cx, mb - v, R - dw / 2, B, dw)});
    // The corners clip the two outer bends at the top left and bottom right, and the notches cut
    // the bends at the middle bar. The terminals' corners stay square.
    case 'S':
        return subtract(intersect(unite({top(L, R), stemLeft(T, mb), middle(L, R), stemRight(mt, B), bottom(L, R),
                                         bar(R - V, T, R, T + H + term), bar(L, B - H - term, L + V, B)}),
                                  corners(C, 0, C, 0)),
                        unite(notch({L, mb}, 1, -1, C * 0.6f), notch({R, mt}, -1, 1, C * 0.6f)));
    case 'T': return unite(top(L, R), bar(cx - V / 2, T, cx + V / 2, B));
    case 'U': return subtract(corners(0, 0, C, C), oct(L + V, T - 1, R - V, B - H, 0, 0, C * 0.4f, C * 0.4f));
    case 'V': return unite(slant(L + dw / 2, T, cx - u * 0.5f, B, dw), slant(R - dw / 2, T, cx + u * 0.5f, B, dw));
    case 'W':
        return intersect(unite({stemLeft(T, B), stemRight(T, B), slant(cx, mt - 2 * v, L + dw / 2, B, dw),
                                slant(cx, mt - 2 * v, R - dw / 2, B, dw)}),
                         corners(0, 0, C * 0.6f, C * 0.6f));
    case 'X': return unite(slant(L + dw / 2, T, R - dw / 2, B, dw), slant(R - dw / 2, T, L + dw / 2, B, dw));
    // The stem starts above the foot of the arms, 14 against 18 in a cell, so the joint is solid.
    case 'Y':
        return unite({slant(L + dw / 2, T, cx, mb, dw), slant(R - dw / 2, T, cx, mb, dw),
                      bar(cx - V / 2, mt + v, cx + V / 2, B)});
    case 'Z': return unite({top(L, R), bottom(L, R), slant(R - dw / 2, T + H, L + dw / 2, B - H, dw * 1.1f)});
    // The stroke tapers from 8 to 6 wide in a cell and stops 4 above the dot.
    case '!':
        return unite(
            polygon(
                {{cx - V / 2 - u, T}, {cx + V / 2 + u, T}, {cx + V / 2, B - V - 4 * v}, {cx - V / 2, B - V - 4 * v}}),
            dot(B));
    // The short stem is joined after the clipping, so the notch at the hook's lower right cannot
    // touch it.
    case '?':
        return unite(
            {intersect(unite({top(L, R), stemRight(T, mb), bar(cx - V / 2, mt, R, mb), bar(L, T, L + V, T + H + term)}),
                       subtract(corners(C, C, 0, 0), notch({R, mb}, -1, -1, C * 0.75f))),
             bar(cx - V / 2, mt, cx + V / 2, B - V - 3 * v), dot(B)});
    // Two units narrower than O on each side; the slash is clipped to the same outline so it
    // cannot stick out.
    case '0':
        return unite(ring(L + 2 * u, T, R - 2 * u, B, C, C, C, C),
                     intersect(slant(R - 2 * u - V, T + H, L + 2 * u + V, B - H, dw * 0.8f),
                               oct(L + 2 * u, T, R - 2 * u, B, C, C, C, C)));
    case '1':
        return unite({bar(cx - V / 2 + u, T, cx + V / 2 + u, B),
                      polygon({{cx - V / 2 + u, T},
                               {cx - V / 2 + u, T + H + 4 * v},
                               {L + 4 * u, T + H + 6 * v},
                               {L + 4 * u, T + H + 1 * v}}),
                      bar(L + 4 * u, B - H, R - 4 * u, B)});
    case '2':
        return subtract(intersect(unite({top(L, R), stemRight(T, mb), middle(L, R), stemLeft(mt, B), bottom(L, R),
                                         bar(L, T, L + V, T + H + term)}),
                                  corners(0, C, 0, 0)),
                        unite(notch({R, mb}, -1, -1, C * 0.6f), notch({L, mt}, 1, 1, C * 0.6f)));
    case '3':
        return subtract(intersect(unite({top(L, R), middle(L + 7 * u, R), bottom(L, R), stemRight(T, B),
                                         bar(L, T, L + V, T + H + term), bar(L, B - H - term, L + V, B)}),
                                  corners(0, C, C, 0)),
                        wedge({R, (mt + mb) / 2}, -1, 2.5f * u, 2 * v));
    // The upright stands 3 units in from the right, so the middle bar crosses it.
    case '4':
        return subtract(unite({stemLeft(T, mb), middle(L, R), bar(R - V - 3 * u, T, R - 3 * u, B)}),
                        notch({L, mb}, 1, -1, C * 0.6f));
    case '5':
        return subtract(intersect(unite({top(L, R), stemLeft(T, mb), middle(L, R), stemRight(mt, B), bottom(L, R),
                                         bar(L, B - H - term, L + V, B)}),
                                  corners(0, 0, C, 0)),
                        notch({R, mt}, -1, 1, C * 0.6f));
    case '6':
        return subtract(intersect(unite({stemLeft(T, B), top(L, R), middle(L, R), bottom(L, R), stemRight(mt, B),
                                         bar(R - V, T, R, T + H + term)}),
                                  corners(C, 0, C, C)),
                        notch({R, mt}, -1, 1, C * 0.6f));
    case '7':
        return unite({intersect(unite(top(L, R), bar(L, T, L + V, T + H + term)), corners(C, 0, 0, 0)),
                      slant(R - dw / 2, T + H, cx - 2 * u, B, dw * 1.05f)});
    case '8':
        return unite(ring(L + u, T, R - u, mb, C, C, C * 0.6f, C * 0.6f), ring(L, mt, R, B, C * 0.6f, C * 0.6f, C, C));
    case '9':
        return intersect(unite({ring(L, T, R, mb, C, C, 0, C * 0.6f), stemRight(T, B), bottom(L, R),
                                bar(L, B - H - term, L + V, B)}),
                         corners(C, C, C, 0));
    case ':': return unite(dot(mb), dot(B));
    case '.': return dot(B);
    // Blanks and lower-case letters end here too; a character added to kCharacterSet needs its own
    // case above.
    default: throw std::invalid_argument(std::string("no glyph for ") + c);
    }
}

}  // namespace

Shape glyph(char c, const GlyphMetrics& m)
{
    return Letter(m).make(c);
}
