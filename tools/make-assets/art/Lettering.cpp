// Large lettering in the chamfered typeface.
#include "Lettering.h"

#include <algorithm>
#include <cstring>

namespace {

// Sets a line of text as separate letter shapes: letteringWidth() finds the line's width, and
// lettering() starts half of it left of the centre and advances by the same amounts, using
// narrow() to pick the slimmer box. The two must keep to the same advances or the line goes off
// centre.
bool narrow(char c)
{
    return std::strchr("I1!:.", c) != nullptr;
}

}  // namespace

float letteringWidth(const std::string& text, const LetteringStyle& style)
{
    float width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        width += text[i] == ' ' ? style.spaceWidth : narrow(text[i]) ? style.narrowWidth : style.letterWidth;
        // No gap follows the last character: with widths 11 and 5 and a gap of 3, HI takes 19.
        if (i + 1 < text.size()) {
            width += style.gap;
        }
    }
    return width;
}

std::vector<Shape> lettering(const std::string& text, float centreX, float top, const LetteringStyle& style,
                             const std::function<float(float)>& bend)
{
    std::vector<Shape> letters;
    float x = centreX - letteringWidth(text, style) / 2;
    for (char c : text) {
        if (c == ' ') {
            x += style.spaceWidth + style.gap;
            continue;
        }
        // Stroke weights come from the full letter width, so that narrow letters
        // keep the same stems; only their box is narrower.
        GlyphMetrics m = boxMetrics(x, top, style.letterWidth, style.height);
        const float width = narrow(c) ? style.narrowWidth : style.letterWidth;
        m.right = x + width;
        Shape letter = glyph(c, m);
        if (bend) {
            const Box b = letter.bounds;
            float highest = bend(b.x0), lowest = highest;
            // Sampled a pixel apart, running past the right edge so that the last column counts.
            for (float px = b.x0; px <= b.x1 + 1; px += 1) {
                highest = std::max(highest, bend(px));
                lowest = std::min(lowest, bend(px));
            }
            // The letter is captured by value because the variable is overwritten with the result.
            letter = {[letter, bend](Vec2 p) {
                          return letter({p.x, p.y + bend(p.x)});
                      },
                      Box{b.x0, b.y0 - highest, b.x1, b.y1 - lowest}};
        }
        letters.push_back(letter);
        x += width + style.gap;
    }
    return letters;
}
