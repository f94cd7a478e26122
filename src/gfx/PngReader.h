// PngReader: the program's own PNG reader, in two entries.
//
// readPlainRgbPng is the fast reader for the common case of animation
// frames: 8-bit RGB files without interlacing, palette or transparency
// chunk. It inflates with libdeflate (about two and a half times zlib's
// speed) and unfilters straight into a 32-bit surface of the program's own
// layout (masks 0xFF0000, 0xFF00, 0xFF, no alpha), which the window then
// takes without conversion. Anything else gives null, and the caller falls
// back to the image loader.
//
// readPng reads every kind of PNG file: all colour types and depths,
// transparency chunks and interlacing. A plain RGB file comes as the fast
// reader gives it; any other as the image loader (SDL_image) makes it, the
// same surface format, palette, colour key and pixels, so that every later
// blit and conversion draws what the native program draws. It serves where
// there is no image loader (the web page).
//
// Both give null for a damaged or truncated file, a bad checksum or a
// palette index beyond the palette. They raise nothing but std::bad_alloc
// (when the scratch buffers cannot grow, or SurfaceUnavailable when the
// picture's surface cannot be had), report nothing and hold no shared state:
// safe on several threads at once, each with its own scratch buffers.
#ifndef QB_GFX_PNGREADER_H
#define QB_GFX_PNGREADER_H

#include <SDL.h>

#include <vector>

#include "gfx/SurfacePtr.h"

// Buffers one reader thread keeps from file to file, so that only the first
// file pays for fresh memory.
struct PngScratch {
    std::vector<unsigned char> file;
    std::vector<unsigned char> compressed;
    std::vector<unsigned char> rows;  // readPng's inflated rows
};

SurfacePtr readPlainRgbPng(const char* path, PngScratch& scratch);
SurfacePtr readPng(const char* path, PngScratch& scratch);

#endif
