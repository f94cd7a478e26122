// ImageUtil: the surfaces it makes and the pixel rewrites (key to alpha,
// silhouettes, whole-word colour replacement).
#include "gfx/ImageUtil.h"

#include <gtest/gtest.h>

#include "gfx/ImageFixtures.h"
#include "support/CaseName.h"

namespace {

using fixtures::pixelAt;
using fixtures::setPixel;
using fixtures::SurfaceHolder;

// A 4 x 1 surface of the given words (with an alpha channel, so that the top
// bytes are the test's own).
SDL_Surface* row(bool withAlpha, std::initializer_list<Uint32> words)
{
    // The raw pointer belongs to the caller, and the tests hand it to a SurfaceHolder at once. The
    // width is the number of words given.
    SDL_Surface* surface = createSurface(static_cast<int>(words.size()), 1, withAlpha).release();
    int x = 0;
    // The words are stored raw and not mapped through the pixel format, so the top byte arrives as
    // given even without an alpha channel.
    for (Uint32 word : words)
        setPixel(surface, x++, 0, word);
    return surface;
}

// Reads row 0 only, as raw words with their top bytes, so comparisons see alpha or unused bits
// too.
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
    // A new surface is all zero words, which with an alpha channel means fully transparent black.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixelAt(alpha, x, y), 0u);
}

TEST(ImageUtil, KeyToAlphaComparesRgbOnly)
{
    // The first two words differ only in their top byte and both match the key, so both become 0.
    // The others keep their RGB and become opaque: 0x00123456 turns into 0xFF123456, and 0 into
    // opaque black.
    SurfaceHolder image(row(true, {0x00FF00FF, 0x7FFF00FF, 0x00123456, 0x00000000}));
    keyToAlpha(image, 0xFF00FF);
    EXPECT_EQ(words(image), (std::vector<Uint32>{0, 0, 0xFF123456, 0xFF000000}));
}

TEST(ImageUtil, KeyToAlphaNeedsFourBytesPerPixel)
{
    // A 24-bit surface has three bytes per pixel, so the assertion fires before a pixel is
    // rewritten as a 32-bit word.
    EXPECT_EXIT(
        {
            SDL_Surface* image = SDL_CreateRGBSurface(0, 2, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0);
            keyToAlpha(image, 0);
        },
        testing::ExitedWithCode(1),
        "src/gfx/ImageUtil.cpp:[0-9]+: failed assertion `image->format->BytesPerPixel == 4`");
}

TEST(ImageUtil, CopyKeyToAlphaLeavesTheSourceAlone)
{
    SurfaceHolder source(row(false, {0xFF00FF, 0x00FF00, 0xFF00FF, 0x000001}));
    SurfaceHolder copy(copyKeyToAlpha(source, 0xFF00FF));
    EXPECT_EQ(copy->format->Amask, 0xFF000000u);
    EXPECT_EQ(words(copy), (std::vector<Uint32>{0, 0xFF00FF00, 0, 0xFF000001}));
    EXPECT_EQ(words(source), (std::vector<Uint32>{0xFF00FF, 0x00FF00, 0xFF00FF, 0x000001}));
}

TEST(ImageUtil, SilhouetteKeepsKeyPixelsAndPaintsTheRest)
{
    SurfaceHolder source(row(true, {0x00000000, 0xFF000000, 0xFF440000, 0x80FFFFFF}));
    // The key is black. 0xFF000000 has black RGB, so it counts as the key and comes out as the key
    // word 0. 0xFF440000 is painted 0xFFFFFFFF: the top byte is set although the result has no
    // alpha mask.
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
    // Unlike keyToAlpha, the top byte counts: 0xFF000000 is black too but does not equal 0 and
    // stays. The new word is stored as given, with top byte 0.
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

namespace {

// The rewrites skip the blit for sources whose copy they can read directly;
// whatever the source, the result must be what the blit-made copy gives.
struct SourceCase {
    const char* name;
    int bits;
    Uint32 amask;
    // Only SDL_SRCALPHA is looked at; it decides whether a blit from the source blends.
    Uint32 flags;
    int surfaceAlpha;  // -1: none set
    // The colour key set is 0x123456, the same value the test passes as its key.
    bool colourKey;
    std::vector<Uint32> words;
};

using case_rows::operator<<;

SDL_Surface* makeSource(const SourceCase& c)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(0, static_cast<int>(c.words.size()), 1, c.bits, 0x00FF0000, 0x0000FF00,
                                                0x000000FF, c.amask);
    Uint8* at = static_cast<Uint8*>(surface->pixels);
    for (Uint32 word : c.words) {
        // Stores the low byte first, as many bytes as the pixel has. With 24 bits, 0xFF123456
        // becomes 56 34 12 and its top byte is lost. A single row needs no step over padding.
        for (int i = 0; i < c.bits / 8; ++i)
            *at++ = static_cast<Uint8>(word >> (8 * i));
    }
    // SDL turns blending on by itself for a surface made with an alpha mask, so the other branch
    // has to clear it; otherwise the case with unblended alpha would not exist. A surfaceAlpha of
    // -1 becomes 255, fully opaque.
    if (c.flags & SDL_SRCALPHA)
        SDL_SetAlpha(surface, SDL_SRCALPHA, static_cast<Uint8>(c.surfaceAlpha < 0 ? 255 : c.surfaceAlpha));
    else
        SDL_SetAlpha(surface, 0, 255);
    if (c.colourKey)
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, 0x123456);
    return surface;
}

class ImageUtilSources : public testing::TestWithParam<SourceCase> {};

TEST_P(ImageUtilSources, RewritesMatchTheBlitMadeCopy)
{
    const SourceCase& c = GetParam();
    SurfaceHolder source(makeSource(c));
    const Uint32 key = 0x123456;
    for (bool withAlpha : {false, true}) {
        // The reference takes the long way: copy the source first, then rewrite the copy pixel by
        // pixel. Its words are the expected result for both layouts, with and without alpha.
        SurfaceHolder reference(copySurface(source, withAlpha));
        for (int x = 0; x < reference->w; ++x) {
            const Uint32 rgb = pixelAt(reference, x, 0) & 0xFFFFFF;
            // A match stores the bare key with top byte 0, while other pixels get the paint colour
            // under a top byte of 0xFF, as silhouette is expected to do.
            setPixel(reference, x, 0, rgb == key ? key : 0xFFABCDEF);
        }
        SurfaceHolder white(silhouette(source, key, 0xABCDEF, withAlpha));
        EXPECT_EQ(words(white), words(reference)) << "silhouette, with alpha " << withAlpha;
    }
    SurfaceHolder keyedReference(copySurface(source, true));
    keyToAlpha(keyedReference, key);
    SurfaceHolder keyed(copyKeyToAlpha(source, key));
    EXPECT_EQ(words(keyed), words(keyedReference)) << "copyKeyToAlpha";
}

// The first two words share the key's RGB under alpha 0 and alpha 255, so a blending blit
// separates what a plain RGB comparison would treat alike. 0x80 and 0x7F are the partial alphas.
const std::vector<Uint32> kWords = {0x00123456, 0xFF123456, 0x80FFFFFF, 0xFFFFFFFF,
                                    0x00ABCDEF, 0xFF010203, 0x7F404040, 0xFFFE0000};
// Each alpha here is 0 or 255, so blending either keeps a pixel or drops it and mixes no colours.
const std::vector<Uint32> kOpaqueOrClear = {0x00123456, 0xFF123456, 0x00FFFFFF, 0xFFFFFFFF,
                                            0x00ABCDEF, 0xFF010203, 0xFF404040, 0x00FE0000};

// Must stay below the two word lists: the rows copy them while the globals of this file are
// initialised, in order of definition.
const SourceCase kSources[] = {
    {"plain", 32, 0, 0, -1, false, kWords},
    {"plain_opaque_surface_alpha", 32, 0, SDL_SRCALPHA, 255, false, kWords},
    {"plain_half_surface_alpha", 32, 0, SDL_SRCALPHA, 128, false, kWords},
    {"alpha_channel_not_blended", 32, 0xFF000000, 0, -1, false, kWords},
    {"alpha_channel_opaque_or_clear", 32, 0xFF000000, SDL_SRCALPHA, -1, false, kOpaqueOrClear},
    {"alpha_channel_partial", 32, 0xFF000000, SDL_SRCALPHA, -1, false, kWords},
    {"colour_keyed", 32, 0, 0, -1, true, kWords},
    {"three_bytes", 24, 0, 0, -1, false, kWords},
};

INSTANTIATE_TEST_SUITE_P(Sources, ImageUtilSources, testing::ValuesIn(kSources), CaseName());

}  // namespace
