// Fonts: cutting the glyph sheet, recolouring, silhouettes (pixel work when a
// screen starts) and drawing text (lookups and blits only, every tick). Runs
// on the thread that builds or refreshes the text screen; no locking.
#include "gfx/Fonts.h"

#include <vector>

#include "gfx/ImageFrame.h"
#include "gfx/ImageUtil.h"
#include "sys/core/TracedCall.h"

const char* const FONT_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?0123456789:.";
const char* const FONT_SHEET = "images/fonts.png";

namespace {

// Rounds toward minus infinity, so that a line wider than the surface is
// centred like a narrower one.
int halfRoundedDown(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

}  // namespace

Fonts::Fonts() : Abortable(""), _opaque(false) {}

Fonts::~Fonts() = default;

const MyString& Fonts::class_name() const
{
    static const MyString name("Fonts");
    return name;
}

void Fonts::load(bool opaque, Uint32 key, SurfacePtr decodedSheet)
{
    const TracedCall traced(*this, "load", __FILE__, __LINE__);
    _opaque = opaque;
    ImageFrame sheet(std::move(decodedSheet));
    if (sheet.data() == nullptr)
        sheet.load(FONT_SHEET);
    const int rows = sheet.data()->h / GLYPH_SIZE;
    const int columns = sheet.data()->w / GLYPH_SIZE;
    const MyString characters(FONT_CHARACTERS);
    int i = 0;
    // Cells beyond the character set have no character to go to: not cut.
    for (int row = 0; row < rows && i < characters.size(); ++row) {
        for (int column = 0; column < columns && i < characters.size(); ++column) {
            const SDL_Rect source = {static_cast<Sint16>(GLYPH_SIZE * column), static_cast<Sint16>(GLYPH_SIZE * row),
                                     GLYPH_SIZE, GLYPH_SIZE};
            const SurfacePtr cell = copyPart(sheet.data(), source, !opaque);
            SurfacePtr glyph = opaque ? copyReplaceColor(cell.get(), key, 0, false) : copyKeyToAlpha(cell.get(), key);
            const signed char character = static_cast<signed char>(characters[i++]);
            // The first cell of a character wins; a later one is dropped.
            _glyphs.emplace(character, std::move(glyph));
        }
    }
}

void Fonts::replaceColor(Uint32 colour, Uint32 replacement)
{
    const Uint32 mask = _opaque ? 0 : 0xFF000000;
    for (auto& glyph : _glyphs)
        ::replaceColor(glyph.second.get(), colour | mask, replacement | mask);
}

void Fonts::makeSilhouette(Fonts& target, Uint32 colour) const
{
    // Entered on the target, which it fills: this font is only read.
    const TracedCall traced(target, "makeSilhouette", __FILE__, __LINE__);
    for (const auto& glyph : _glyphs) {
        if (target._glyphs.count(glyph.first) == 0)
            target._glyphs.emplace(glyph.first, silhouette(glyph.second.get(), 0, colour, false));
    }
}

void Fonts::drawLine(SDL_Surface* surface, int x, int y, const MyString& text, int alpha, bool centred)
{
    int left = x;
    if (centred)
        left = x + halfRoundedDown(surface->w - GLYPH_SIZE * text.size());
    // Each character gets its own rectangle: the blit writes the clipped
    // rectangle back, and a reused one would shift the characters after a
    // clipped one. Characters wholly outside the surface are not blitted, which
    // also keeps far positions out of the rectangle's 16-bit fields.
    const bool rowVisible = y > -GLYPH_SIZE && y < surface->h;
    for (int i = 0; i < text.size(); ++i, left += GLYPH_SIZE) {
        const auto glyph = _glyphs.find(static_cast<signed char>(text[i]));
        if (glyph == _glyphs.end() || !rowVisible || left <= -GLYPH_SIZE || left >= surface->w)
            continue;
        SDL_SetAlpha(glyph->second.get(), SDL_SRCALPHA, static_cast<Uint8>(alpha & 0xFF));
        SDL_Rect at = {static_cast<Sint16>(left), static_cast<Sint16>(y), GLYPH_SIZE, GLYPH_SIZE};
        SDL_BlitSurface(glyph->second.get(), nullptr, surface, &at);
    }
}

void Fonts::drawText(SDL_Surface* surface, int x, int y, const MyString& text, int alpha, bool multiLine, bool centred)
{
    if (!multiLine) {
        drawLine(surface, x, y, text, alpha, centred);
        return;
    }
    const std::vector<MyString> lines = text.split('\n');
    for (size_t i = 0; i < lines.size(); ++i)
        drawLine(surface, x, y + GLYPH_SIZE * static_cast<int>(i), lines[i], alpha, centred);
}
