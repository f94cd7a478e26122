// SurfaceMaking: surfaces made through the layer (and the image loader), the
// gate before each, and the words of a surface that cannot be had. Any thread.
#include "gfx/SurfaceMaking.h"

#ifndef QB_NO_IMAGE_LOADER
#include <SDL_image.h>
#endif

#include <atomic>
#include <cstring>

namespace {

std::atomic<SurfaceGate> g_gate(nullptr);

bool gateLets()
{
    const SurfaceGate gate = g_gate;
    return gate == nullptr || gate();
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

SurfaceUnavailable SurfaceUnavailable::ofSize(int width, int height)
{
    return SurfaceUnavailable("cannot allocate a " + sizeText(width, height) + " surface");
}

SurfaceUnavailable SurfaceUnavailable::copying(int width, int height)
{
    return SurfaceUnavailable("cannot copy a " + sizeText(width, height) + " surface");
}

SurfaceUnavailable SurfaceUnavailable::forFile(const char* path)
{
    return SurfaceUnavailable(std::string("cannot allocate a surface for \"") + path + "\"");
}

SurfacePtr makeSurface(Uint32 flags, int width, int height, int depth, Uint32 redMask, Uint32 greenMask,
                       Uint32 blueMask, Uint32 alphaMask)
{
    SurfacePtr surface;
    if (gateLets())
        surface.reset(SDL_CreateRGBSurface(flags, width, height, depth, redMask, greenMask, blueMask, alphaMask));
    if (surface == nullptr)
        throw SurfaceUnavailable::ofSize(width, height);
    return surface;
}

#ifndef QB_NO_IMAGE_LOADER
SurfacePtr loadWithImageLoader(const char* path)
{
    if (!gateLets())
        throw SurfaceUnavailable::forFile(path);
    // The layer keeps its last error; cleared, what the loader leaves says
    // why this file failed.
    SDL_ClearError();
    SurfacePtr surface(IMG_Load(path));
    // The loader's words, and the layer's, for memory it could not have.
    if (surface == nullptr && std::strcmp(SDL_GetError(), "Out of memory") == 0)
        throw SurfaceUnavailable::forFile(path);
    return surface;
}
#endif

void setSurfaceGate(SurfaceGate gate)
{
    g_gate = gate;
}
