// PngReader: a fast reader for the common case of animation frames: 8-bit
// RGB PNG files without interlacing or transparency chunk. It inflates with
// libdeflate (about two and a half times zlib's speed) and unfilters straight
// into a 32-bit surface of the program's own layout (masks 0xFF0000, 0xFF00,
// 0xFF, no alpha), which the window then takes without conversion.
//
// Anything else (other colour types or depths, interlacing, a tRNS chunk, a
// damaged or truncated file, a bad checksum) gives null, and the caller falls
// back to the image loader, which reads it or reports it. Never raises,
// reports nothing, holds no shared state: safe on several threads at once,
// each with its own scratch buffers.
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
};

SurfacePtr readPlainRgbPng(const char* path, PngScratch& scratch);

#endif
