// PngWriter: writes pictures as PNG files with libpng: 8-bit RGB, no alpha
// channel, no time stamp and fixed compression settings, so that the same
// pixels always give the same bytes. Used by the capture tool, the data-set
// generator and the tests that build their image fixtures on the fly.
//
// Runs on the calling thread; no shared state, no locking.
#ifndef QB_GFX_PNGWRITER_H
#define QB_GFX_PNGWRITER_H

#include <SDL.h>

#include "sys/core/Abortable.h"

class PngWriter : public Abortable {
public:
    PngWriter();
    const MyString& class_name() const override;

    // Writes the surface (any pixel format the layer knows; an alpha channel is
    // dropped) to path. Raises "cannot write %q" when the file cannot be made
    // or written; a partly written regular file is removed again.
    void writeSurface(SDL_Surface* surface, const MyString& path);

    // Writes width x height pixels given as rows of R, G, B bytes, top row
    // first, without padding between rows. Same errors as writeSurface.
    void writeRgb(int width, int height, const unsigned char* rgb, const MyString& path);
};

#endif
