// Lines of the data set's typeface drawn large: the title's word and subtitle.
// No state: callable from any thread.
#ifndef QB_MAKE_ASSETS_LETTERING_H
#define QB_MAKE_ASSETS_LETTERING_H

#include "Glyphs.h"
#include "raster/Shapes.h"

#include <functional>
#include <string>
#include <vector>

struct LetteringStyle {
    float letterWidth;  // box width of a letter
    float narrowWidth;  // box width of I, 1, !, : and .
    float height;
    float gap;         // space between letter boxes
    float spaceWidth;  // advance of a blank
};

// The letters of the text centred on centreX with their tops at `top`, one
// shape each. `bend` moves each point of a letter up by bend(x) pixels.
std::vector<Shape> lettering(const std::string& text, float centreX, float top, const LetteringStyle& style,
                             const std::function<float(float)>& bend = nullptr);

// The width the text takes in the style.
float letteringWidth(const std::string& text, const LetteringStyle& style);

#endif
