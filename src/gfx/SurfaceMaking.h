// SurfaceMaking: the one place where the program's surfaces are made (the
// image utilities', the PNG reader's and the image loader's), so that a
// surface the multimedia layer cannot make is met the same way everywhere:
// as SurfaceUnavailable, a std::bad_alloc that says, in the program's words,
// what could not be had. Nothing is ever drawn into a surface that is not
// there; the owner of the work reports it as an error (MainClass does, for
// everything the intro makes).
//
// A test can stand in for the layer's memory running out: a gate, asked
// before each surface is made, refuses the ones it chooses.
//
// Any thread; the gate is read atomically.
#ifndef QB_GFX_SURFACEMAKING_H
#define QB_GFX_SURFACEMAKING_H

#include <SDL.h>

#include <new>
#include <string>

#include "gfx/SurfacePtr.h"

class SurfaceUnavailable : public std::bad_alloc {
public:
    // "cannot allocate a 704 x 480 surface"
    static SurfaceUnavailable ofSize(int width, int height);
    // "cannot copy a 704 x 480 surface": a blit that could not be done (the
    // layer allocates what it converts with).
    static SurfaceUnavailable copying(int width, int height);
    // "cannot allocate a surface for "PATH"": the image loader ran out of
    // memory reading the file.
    static SurfaceUnavailable forFile(const char* path);

    const char* what() const noexcept override { return _text.c_str(); }

private:
    explicit SurfaceUnavailable(std::string text) : _text(std::move(text)) {}

    std::string _text;
};

// A memory surface as SDL_CreateRGBSurface makes it; throws
// SurfaceUnavailable when it cannot be had.
SurfacePtr makeSurface(Uint32 flags, int width, int height, int depth, Uint32 redMask, Uint32 greenMask,
                       Uint32 blueMask, Uint32 alphaMask);

#ifndef QB_NO_IMAGE_LOADER
// The image loader's surface of a file; null when the loader cannot read it,
// SurfaceUnavailable when it runs out of memory on it.
SurfacePtr loadWithImageLoader(const char* path);
#endif

// The test seam: gate, when set, is asked before each surface is made, and a
// surface it refuses (false) is not made, as when the layer has no memory
// for it. Null, as at start, makes every surface.
using SurfaceGate = bool (*)();
void setSurfaceGate(SurfaceGate gate);

#endif
