// Pixel access on surfaces for the graphics tests and the PNG fuzz target
// (which has no test framework, hence a header of its own). Every function
// is in namespace fixtures.
#ifndef QB_TESTS_GFX_PIXELACCESS_H
#define QB_TESTS_GFX_PIXELACCESS_H

#include <SDL.h>

namespace fixtures {

// The 32-bit word at x, y of a 4-bytes-per-pixel surface.
inline Uint32 pixelAt(SDL_Surface* surface, int x, int y)
{
    return *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4);
}

inline void setPixel(SDL_Surface* surface, int x, int y, Uint32 value)
{
    *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4) = value;
}

// The RGB of any surface's pixel as 0xRRGGBB.
inline Uint32 rgbAt(SDL_Surface* surface, int x, int y)
{
    const int bytes = surface->format->BytesPerPixel;
    const Uint8* at = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 pixel = 0;
    for (int i = bytes - 1; i >= 0; --i)
        pixel = pixel << 8 | at[SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : bytes - 1 - i];
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return Uint32(r) << 16 | Uint32(g) << 8 | b;
}

}  // namespace fixtures

#endif
