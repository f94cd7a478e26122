// Fonts: a bitmap font of 32 x 32 glyphs cut from "images/fonts.png". It can
// recolour all its glyphs, derive one-colour silhouettes of itself into
// another font, and draw single-line or multi-line text with a per-surface
// opacity, optionally centred across the target. Text advances 32 pixels per
// character, whether the character has a glyph or not; lines are 32 apart.
//
// All pixel work happens in load, replaceColor and makeSilhouette, once when a
// screen starts; drawing a character is a lookup, an alpha setting and a blit.
// load and makeSilhouette throw SurfaceUnavailable when a glyph's surface
// cannot be had; the glyphs made until then stay.
// Runs on the thread that builds or refreshes the text screen; no locking.
#ifndef QB_GFX_FONTS_H
#define QB_GFX_FONTS_H

#include <SDL.h>

#include <map>

#include "gfx/SurfacePtr.h"
#include "sys/core/Abortable.h"

// The characters of the font sheet's cells in reading order: no space, no
// lower case, no other punctuation.
extern const char* const FONT_CHARACTERS;
// The font sheet, "images/fonts.png".
extern const char* const FONT_SHEET;

class Fonts : public Abortable {
public:
    static constexpr int GLYPH_SIZE = 32;

    Fonts();
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    const MyString& class_name() const override;

    // Cuts the sheet into glyphs: opaque glyphs have no alpha channel and the
    // key's pixels become 0; otherwise the key's pixels become transparent.
    // The sheet is read here unless it comes decoded. Raises "cannot load %q"
    // (from the image frame) without a usable sheet.
    void load(bool opaque, Uint32 key, SurfacePtr decodedSheet = nullptr);
    // Every glyph pixel whose whole word is the colour becomes the
    // replacement; with an alpha channel both are taken as opaque.
    void replaceColor(Uint32 colour, Uint32 replacement);
    // Adds to target, for each character it lacks, a copy of this font's glyph
    // in which black stays black (zero top byte) and all else is the colour.
    void makeSilhouette(Fonts& target, Uint32 colour) const;
    // x is an offset from the centred position when centred is set.
    void drawLine(SDL_Surface* surface, int x, int y, const MyString& text, int alpha, bool centred);
    // Multi-line: one line per newline-separated piece, each centred on its own.
    void drawText(SDL_Surface* surface, int x, int y, const MyString& text, int alpha, bool multiLine, bool centred);

    std::map<signed char, SurfacePtr> _glyphs;
    bool _opaque;
};

#endif
