#include "gfx/ImageUtil.h"

#include "sys/Assertion.h"

namespace {

constexpr Uint32 RGB_MASK = 0x00FFFFFF;
constexpr Uint32 ALPHA_MASK = 0xFF000000;

Uint32* row(SDL_Surface* surface, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
}

template <typename Rewrite>
void rewritePixels(SDL_Surface* surface, Rewrite rewrite)
{
    for (int y = 0; y < surface->h; ++y) {
        Uint32* pixel = row(surface, y);
        for (int x = 0; x < surface->w; ++x)
            pixel[x] = rewrite(pixel[x]);
    }
}

}  // namespace

SDL_Surface* createSurface(int width, int height, bool withAlpha)
{
    return SDL_CreateRGBSurface(withAlpha ? SDL_SRCALPHA : 0, width, height, 32, 0x00FF0000,
                                0x0000FF00, 0x000000FF, withAlpha ? ALPHA_MASK : 0);
}

SDL_Surface* copySurface(SDL_Surface* surface, bool withAlpha)
{
    SDL_Surface* copy = createSurface(surface->w, surface->h, withAlpha);
    SDL_Rect at = {0, 0, 0, 0};
    SDL_BlitSurface(surface, nullptr, copy, &at);
    return copy;
}

void keyToAlpha(SDL_Surface* image, Uint32 key)
{
    QB_ASSERT(image->format->BytesPerPixel == 4);
    const Uint32 rgbKey = key & RGB_MASK;
    rewritePixels(image, [rgbKey](Uint32 pixel) {
        return (pixel & RGB_MASK) == rgbKey ? 0u : (pixel & RGB_MASK) | ALPHA_MASK;
    });
}

SDL_Surface* copyKeyToAlpha(SDL_Surface* surface, Uint32 key, bool keepSource)
{
    SDL_Surface* copy = copySurface(surface, true);
    keyToAlpha(copy, key);
    if (!keepSource)
        SDL_FreeSurface(surface);
    return copy;
}

SDL_Surface* silhouette(SDL_Surface* surface, Uint32 key, Uint32 colour, bool withAlpha)
{
    SDL_Surface* copy = copySurface(surface, withAlpha);
    const Uint32 rgbKey = key & RGB_MASK;
    const Uint32 solid = colour | ALPHA_MASK;
    rewritePixels(copy, [rgbKey, solid](Uint32 pixel) {
        return (pixel & RGB_MASK) == rgbKey ? rgbKey : solid;
    });
    return copy;
}

void replaceColor(SDL_Surface* image, Uint32 colour, Uint32 replacement)
{
    rewritePixels(image, [colour, replacement](Uint32 pixel) {
        return pixel == colour ? replacement : pixel;
    });
}

SDL_Surface* copyReplaceColor(SDL_Surface* surface, Uint32 colour, Uint32 replacement, bool withAlpha)
{
    SDL_Surface* copy = copySurface(surface, withAlpha);
    replaceColor(copy, colour, replacement);
    return copy;
}
