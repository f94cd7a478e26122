// ImageUtil: surface making and the pixel rewrites done once when a picture
// is prepared. Runs on the calling thread; no locking.
#include "gfx/ImageUtil.h"

#include "sys/core/Assertion.h"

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

// Whether the RGB that a blit of surface onto a cleared surface would leave
// can be read straight from its words: 32-bit in the program's layout, no
// colour key, and blitted as a copy (no per-surface alpha, or an opaque one
// without an alpha channel), or through an alpha channel that is only ever
// fully opaque or fully transparent. In the second case the layer's blend
// onto a target without alpha channel keeps the RGB at full opacity and
// leaves 0 at none, but onto a target with one it rounds the RGB down, so
// only the first case serves such targets. The rewrites below then skip the
// blit and its pass over the picture; their results are the same.
enum class Direct { no, copy, opaqueOrClear };

Direct directRgb(SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || format->Rmask != 0x00FF0000 || format->Gmask != 0x0000FF00
        || format->Bmask != 0x000000FF || (surface->flags & SDL_SRCCOLORKEY) != 0)
        return Direct::no;
    if ((surface->flags & SDL_SRCALPHA) == 0)
        return Direct::copy;
    if (format->Amask == 0)
        return format->alpha == SDL_ALPHA_OPAQUE ? Direct::copy : Direct::no;
    if (format->Amask != ALPHA_MASK)
        return Direct::no;
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* pixel = row(surface, y);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 alpha = pixel[x] & ALPHA_MASK;
            if (alpha != 0 && alpha != ALPHA_MASK)
                return Direct::no;
        }
    }
    return Direct::opaqueOrClear;
}

// A new surface of the same size whose every pixel is rewrite(RGB the blit
// would have left), for a source that directRgb accepts.
template <typename Rewrite>
SurfacePtr rewriteCopy(SDL_Surface* surface, Direct direct, bool withAlpha, Rewrite rewrite)
{
    SurfacePtr copy = createSurface(surface->w, surface->h, withAlpha);
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* in = row(surface, y);
        Uint32* out = row(copy.get(), y);
        for (int x = 0; x < surface->w; ++x) {
            const bool clear = direct == Direct::opaqueOrClear && (in[x] & ALPHA_MASK) == 0;
            out[x] = rewrite(clear ? 0u : in[x] & RGB_MASK);
        }
    }
    return copy;
}

}  // namespace

SurfacePtr createSurface(int width, int height, bool withAlpha)
{
    return makeSurface(withAlpha ? SDL_SRCALPHA : 0, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                       withAlpha ? ALPHA_MASK : 0);
}

SurfacePtr copySurface(SDL_Surface* surface, bool withAlpha)
{
    return copyPart(surface, {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)}, withAlpha);
}

SurfacePtr copyPart(SDL_Surface* surface, SDL_Rect part, bool withAlpha)
{
    SurfacePtr copy = createSurface(part.w, part.h, withAlpha);
    SDL_Rect at = {0, 0, 0, 0};
    // A blit between two formats first makes the layer's map between them,
    // which can fail for memory; the copy would then be left blank.
    if (SDL_BlitSurface(surface, &part, copy.get(), &at) != 0)
        throw SurfaceUnavailable::copying(part.w, part.h);
    return copy;
}

void keyToAlpha(SDL_Surface* image, Uint32 key)
{
    QB_ASSERT(image->format->BytesPerPixel == 4);
    const Uint32 rgbKey = key & RGB_MASK;
    rewritePixels(
        image, [rgbKey](Uint32 pixel) { return (pixel & RGB_MASK) == rgbKey ? 0u : (pixel & RGB_MASK) | ALPHA_MASK; });
}

SurfacePtr copyKeyToAlpha(SDL_Surface* surface, Uint32 key)
{
    const Direct direct = directRgb(surface);
    const Uint32 rgbKey = key & RGB_MASK;
    if (direct == Direct::copy)
        return rewriteCopy(surface, direct, true,
                           [rgbKey](Uint32 rgb) { return rgb == rgbKey ? 0u : rgb | ALPHA_MASK; });
    SurfacePtr copy = copySurface(surface, true);
    keyToAlpha(copy.get(), key);
    return copy;
}

SurfacePtr silhouette(SDL_Surface* surface, Uint32 key, Uint32 colour, bool withAlpha)
{
    const Uint32 rgbKey = key & RGB_MASK;
    const Uint32 solid = colour | ALPHA_MASK;
    auto paint = [rgbKey, solid](Uint32 pixel) { return (pixel & RGB_MASK) == rgbKey ? rgbKey : solid; };
    const Direct direct = directRgb(surface);
    if (direct == Direct::copy || (direct == Direct::opaqueOrClear && !withAlpha))
        return rewriteCopy(surface, direct, withAlpha, paint);
    SurfacePtr copy = copySurface(surface, withAlpha);
    rewritePixels(copy.get(), paint);
    return copy;
}

void replaceColor(SDL_Surface* image, Uint32 colour, Uint32 replacement)
{
    rewritePixels(image, [colour, replacement](Uint32 pixel) { return pixel == colour ? replacement : pixel; });
}

SurfacePtr copyReplaceColor(SDL_Surface* surface, Uint32 colour, Uint32 replacement, bool withAlpha)
{
    SurfacePtr copy = copySurface(surface, withAlpha);
    replaceColor(copy.get(), colour, replacement);
    return copy;
}
