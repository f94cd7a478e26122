// The README's pictures of the data set, composed from the same pictures the
// data set holds: the font sheet, the title keyed over a frame of the looping
// stars as the program shows it, a strip of the warp, and the held last frame
// of each get-ready item with its name.
#include "Art.h"
#include "Lettering.h"

#include <string>

namespace {

// Every pixel repeated k times across and down.
Canvas enlarged(const Canvas& c, int k)
{
    Canvas big(c.width() * k, c.height() * k);
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            big.at(x, y) = c.at(x / k, y / k);
        }
    }
    return big;
}

// The mean of each k x k block.
Canvas reduced(const Canvas& c, int k)
{
    Canvas small(c.width() / k, c.height() / k);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            Color sum;
            for (int j = 0; j < k; ++j) {
                for (int i = 0; i < k; ++i) {
                    sum = sum + c.at(x * k + i, y * k + j);
                }
            }
            small.at(x, y) = sum * (1.0f / float(k * k));
        }
    }
    return small;
}

// The title over the stars as the program draws it: where the title's 8-bit
// pixel is exactly black, the stars show.
Canvas titleOverStars(const Canvas& stars, const Canvas& logo)
{
    Canvas shown = stars;
    const std::vector<uint8_t> bytes = logo.rgb8();
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const size_t i = (size_t(y) * size_t(logo.width()) + size_t(x)) * 3;
            if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 0) {
                shown.at(x, y) = logo.at(x, y);
            }
        }
    }
    return shown;
}

Canvas itemsPreview()
{
    const std::vector<std::pair<std::string, std::vector<Canvas>>> items = {
        {"SHOE", shoe()}, {"VORKEL", vorkel()}, {"HANDS", hands()}, {"CAP", cap()}};
    const int gap = 16, label = 30;
    int width = gap, height = 0;
    for (const auto& item : items) {
        width += item.second.back().width() + gap;
        height = std::max(height, item.second.back().height());
    }
    Canvas sheet(width, gap + height + label + gap, hex(0x000000));
    const LetteringStyle style{11, 5, 14, 3, 8};
    int x = gap;
    for (const auto& item : items) {
        const Canvas& held = item.second.back();
        sheet.paste(held, x, gap + (height - held.height()));
        const float centre = float(x) + float(held.width()) / 2;
        const Shape name = uniteNear(lettering(item.first, centre, float(gap + height + 12), style), 6);
        sheet.fill(name, hex(0xc8c4ff));
        x += held.width() + gap;
    }
    return sheet;
}

}  // namespace

void writePreviews(const Output& docs)
{
    const std::vector<Canvas> loop = starsPermanent();
    const std::vector<Canvas> warp = starsTransition();
    docs.writePng("data-font-sheet.png", enlarged(fontSheet(), 2));
    docs.writePng("data-title.png", titleOverStars(loop[0], title()));
    Canvas strip(4 * 176 + 3 * 4, 120, hex(0x202020));
    const int shown[4] = {1, 3, 6, int(warp.size()) - 1};
    for (int i = 0; i < 4; ++i) {
        strip.paste(reduced(warp[size_t(shown[i])], 4), i * 180, 0);
    }
    docs.writePng("data-warp.png", strip);
    docs.writePng("data-items.png", itemsPreview());
}
