// The font sheet: 40 cells of 32 x 32 in reading order, ten to a row, each
// glyph exactly black on exactly magenta. The text screen recolours whole pixel
// words (black to dark red, magenta to black), so there is no antialiasing: a
// pixel belongs to a glyph when its centre lies inside the letter's outline.
#include "Art.h"
#include "Glyphs.h"

#include <cstring>

namespace {

const int kCell = 32;
const int kColumns = 10;

}  // namespace

Canvas fontSheet()
{
    const int count = int(std::strlen(kCharacterSet));
    const int rows = (count + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * kCell, rows * kCell, hex(0xFF00FF));
    for (int i = 0; i < count; ++i) {
        const int x0 = (i % kColumns) * kCell, y0 = (i / kColumns) * kCell;
        const Shape letter = glyph(kCharacterSet[i], cellMetrics());
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                if (letter({float(x) + 0.5f, float(y) + 0.5f}) < 0) {
                    sheet.at(x0 + x, y0 + y) = hex(0x000000);
                }
            }
        }
    }
    return sheet;
}
