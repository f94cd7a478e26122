// ImageUtil: making 32-bit surfaces and rewriting their pixels. Every surface
// made here has the masks red 0x00FF0000, green 0x0000FF00, blue 0x000000FF,
// and with an alpha channel 0xFF000000; a pixel is one word 0xAARRGGBB. A key
// is compared with the low 24 bits (RGB) of a pixel.
//
// The pixel loops do not lock: they only touch surfaces made by
// createSurface, which are plain memory. The rewrites are done once when a
// picture is prepared, never per tick. Every function that makes a surface
// throws SurfaceUnavailable when it cannot be had (or its copy cannot be
// done); the source is then left as it was. Runs on the calling thread.
#ifndef QB_GFX_IMAGEUTIL_H
#define QB_GFX_IMAGEUTIL_H

#include <SDL.h>

#include "gfx/SurfaceMaking.h"
#include "gfx/SurfacePtr.h"

// A new surface, cleared to 0; with alpha it carries SDL_SRCALPHA.
SurfacePtr createSurface(int width, int height, bool withAlpha);
// A new surface of the same size with the whole source blitted onto it at 0, 0.
SurfacePtr copySurface(SDL_Surface* surface, bool withAlpha);
// A new surface of the part's size with that part of the source blitted onto
// it at 0, 0.
SurfacePtr copyPart(SDL_Surface* surface, SDL_Rect part, bool withAlpha);
// In place: pixels whose RGB is the key become 0 (transparent black), all
// others keep their RGB and become opaque. The image must be 4 bytes per pixel.
void keyToAlpha(SDL_Surface* image, Uint32 key);
// A copy with alpha, keyed as keyToAlpha. The source stays with its owner.
SurfacePtr copyKeyToAlpha(SDL_Surface* surface, Uint32 key);
// A copy in which key pixels keep the key's RGB with a zero top byte and every
// other pixel becomes the colour with the top byte 0xFF. The source is kept.
SurfacePtr silhouette(SDL_Surface* surface, Uint32 key, Uint32 colour, bool withAlpha);
// In place: pixels whose whole 32-bit word is the colour become the replacement.
void replaceColor(SDL_Surface* image, Uint32 colour, Uint32 replacement);
// A copy with replaceColor applied; the source is kept.
SurfacePtr copyReplaceColor(SDL_Surface* surface, Uint32 colour, Uint32 replacement, bool withAlpha);

#endif
