// SurfacePtr: the owner of one surface of the multimedia layer, which frees
// it with SDL_FreeSurface when it goes. Every surface the graphics code keeps
// is held by one; a plain pointer to a surface only borrows it.
#ifndef QB_GFX_SURFACEPTR_H
#define QB_GFX_SURFACEPTR_H

#include <SDL.h>

#include <memory>

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

#endif
