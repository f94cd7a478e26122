// The program's icon in the usual hicolor theme sizes, and the window's icon:
// the vorkel waving, as the get-ready screen holds it, on a night-blue tile.
// The largest size is drawn at its own size (the vorkel's drawing scaled, its
// edges antialiased over one pixel); every smaller one is that picture reduced
// by area averaging, so the small sizes stay soft rather than aliased.
#include "Art.h"
#include "ArtConstants.h"

#include <algorithm>
#include <string>

namespace {

const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
const int kLargestIcon = 256;
// The window manager shows it in title bars, task bars and window switchers;
// 64 pixels serve all three without a large property on the window.
const int kWindowIconSize = 64;

// Light over a dark tile: the vorkel is drawn on black, so screen blending
// keeps its colours and lets the tile show where it has none.
Color screened(Color under, Color over)
{
    return {1 - (1 - under.r) * (1 - clamp01(over.r)), 1 - (1 - under.g) * (1 - clamp01(over.g)),
            1 - (1 - under.b) * (1 - clamp01(over.b))};
}

// The tile at side x side pixels: the vorkel fills its height.
Canvas tile(int side)
{
    const Canvas creature = vorkelWaving(float(side) / float(kVorkelSize.height));
    Canvas icon(side, side);
    const float centre = float(side) / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = (float(x) + 0.5f - centre) / centre, dy = (float(y) + 0.5f - centre) / centre;
            icon.at(x, y) = mix(hex(0x1c2a5a), hex(0x070a1c), clamp01((dx * dx + dy * dy) / 2));
        }
    }
    const int left = (side - creature.width()) / 2, top = (side - creature.height()) / 2;
    for (int y = 0; y < creature.height(); ++y) {
        for (int x = 0; x < creature.width(); ++x) {
            // The scaled drawing may round up to a pixel more than the tile.
            if (icon.contains(x + left, y + top)) {
                Color& at = icon.at(x + left, y + top);
                at = screened(at, creature.at(x, y));
            }
        }
    }
    return icon;
}

// The share of source pixel i (covering i..i+1) in the span from..to.
float overlap(int i, float from, float to)
{
    return std::max(0.0f, std::min(float(i + 1), to) - std::max(float(i), from));
}

// Each target pixel is the mean of the source area it covers.
Canvas reducedTo(const Canvas& source, int side)
{
    Canvas target(side, side);
    const float step = float(source.width()) / float(side);
    for (int y = 0; y < side; ++y) {
        const float top = float(y) * step, bottom = top + step;
        for (int x = 0; x < side; ++x) {
            const float left = float(x) * step, right = left + step;
            Color sum;
            float weight = 0;
            for (int j = int(top); j < source.height() && float(j) < bottom; ++j) {
                for (int i = int(left); i < source.width() && float(i) < right; ++i) {
                    const float w = overlap(i, left, right) * overlap(j, top, bottom);
                    sum = sum + source.at(i, j) * w;
                    weight += w;
                }
            }
            target.at(x, y) = sum * (1 / weight);
        }
    }
    return target;
}

}  // namespace

Canvas windowIcon()
{
    return reducedTo(tile(kLargestIcon), kWindowIconSize);
}

void writeIcons(const Output& output)
{
    const Canvas large = tile(kLargestIcon);
    for (int side : kIconSizes) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        output.writePng("hicolor/" + size + "/apps/quillbright.png",
                        side == kLargestIcon ? large : reducedTo(large, side));
    }
}
