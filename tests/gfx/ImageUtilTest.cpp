// ImageUtil: the surfaces it makes and the pixel rewrites (key to alpha,
// silhouettes, whole-word colour replacement).
#include "gfx/ImageUtil.h"

#include <gtest/gtest.h>

#include "gfx/ImageFixtures.h"

namespace {

using fixtures::pixelAt;
using fixtures::setPixel;
using fixtures::SurfaceHolder;

// A 4 x 1 surface of the given words (with an alpha channel, so that the top
// bytes are the test's own).
SDL_Surface* row(bool withAlpha, std::initializer_list<Uint32> words)
{
    SDL_Surface* surface = createSurface(static_cast<int>(words.size()), 1, withAlpha);
    int x = 0;
    for (Uint32 word : words)
        setPixel(surface, x++, 0, word);
    return surface;
}

std::vector<Uint32> words(SDL_Surface* surface)
{
    std::vector<Uint32> result;
    for (int x = 0; x < surface->w; ++x)
        result.push_back(pixelAt(surface, x, 0));
    return result;
}

TEST(ImageUtil, CreateSurfaceHasTheProgramsLayout)
{
    SurfaceHolder plain(createSurface(5, 3, false));
    EXPECT_EQ(plain->format->BitsPerPixel, 32);
    EXPECT_EQ(plain->format->Rmask, 0x00FF0000u);
    EXPECT_EQ(plain->format->Gmask, 0x0000FF00u);
    EXPECT_EQ(plain->format->Bmask, 0x000000FFu);
    EXPECT_EQ(plain->format->Amask, 0u);
    EXPECT_EQ(plain->flags & SDL_SRCALPHA, 0u);
    SurfaceHolder alpha(createSurface(5, 3, true));
    EXPECT_EQ(alpha->format->Amask, 0xFF000000u);
    EXPECT_EQ(alpha->flags & SDL_SRCALPHA, static_cast<Uint32>(SDL_SRCALPHA));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixelAt(alpha, x, y), 0u);
}

TEST(ImageUtil, KeyToAlphaComparesRgbOnly)
{
    SurfaceHolder image(row(true, {0x00FF00FF, 0x7FFF00FF, 0x00123456, 0x00000000}));
    keyToAlpha(image, 0xFF00FF);
    EXPECT_EQ(words(image), (std::vector<Uint32>{0, 0, 0xFF123456, 0xFF000000}));
}

TEST(ImageUtil, KeyToAlphaNeedsFourBytesPerPixel)
{
    EXPECT_EXIT(
        {
            SDL_Surface* image = SDL_CreateRGBSurface(0, 2, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0);
            keyToAlpha(image, 0);
        },
        testing::ExitedWithCode(1),
        "src/gfx/ImageUtil.cpp:[0-9]+: failed assertion `image->format->BytesPerPixel == 4`");
}

TEST(ImageUtil, CopyKeyToAlphaKeepsTheSourceOnRequest)
{
    SurfaceHolder source(row(false, {0xFF00FF, 0x00FF00, 0xFF00FF, 0x000001}));
    SurfaceHolder copy(copyKeyToAlpha(source, 0xFF00FF, true));
    EXPECT_EQ(copy->format->Amask, 0xFF000000u);
    EXPECT_EQ(words(copy), (std::vector<Uint32>{0, 0xFF00FF00, 0, 0xFF000001}));
    EXPECT_EQ(words(source), (std::vector<Uint32>{0xFF00FF, 0x00FF00, 0xFF00FF, 0x000001}));
}

TEST(ImageUtil, SilhouetteKeepsKeyPixelsAndPaintsTheRest)
{
    SurfaceHolder source(row(true, {0x00000000, 0xFF000000, 0xFF440000, 0x80FFFFFF}));
    SurfaceHolder white(silhouette(source, 0, 0xFFFFFF, false));
    EXPECT_EQ(white->format->Amask, 0u);
    // The source's alpha has been applied by the copy's blit: only the RGB of
    // the copy decides; the half-transparent white pixel is not black.
    EXPECT_EQ(words(white), (std::vector<Uint32>{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(words(source), (std::vector<Uint32>{0x00000000, 0xFF000000, 0xFF440000, 0x80FFFFFF}));
}

TEST(ImageUtil, ReplaceColorComparesTheWholeWord)
{
    SurfaceHolder image(row(true, {0x00000000, 0xFF000000, 0x00000000, 0x00000001}));
    replaceColor(image, 0, 0x440000);
    EXPECT_EQ(words(image), (std::vector<Uint32>{0x440000, 0xFF000000, 0x440000, 0x00000001}));
}

TEST(ImageUtil, CopyReplaceColorLeavesTheSource)
{
    SurfaceHolder source(row(false, {0xFF00FF, 0x000000, 0xFF00FF, 0x123456}));
    SurfaceHolder copy(copyReplaceColor(source, 0xFF00FF, 0, false));
    EXPECT_EQ(words(copy), (std::vector<Uint32>{0, 0, 0, 0x123456}));
    EXPECT_EQ(words(source), (std::vector<Uint32>{0xFF00FF, 0x000000, 0xFF00FF, 0x123456}));
}

}  // namespace
