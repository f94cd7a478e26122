// FrameChanges: after moving on to any frame, forward or wrapping, skipping
// frames or not, the working surface holds exactly that frame's pixel words.
// Frames are built in code with changes of every shape: none, one word, runs
// at the row ends, runs with short unchanged gaps, every word.
#include "gfx/FrameChanges.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/ImageUtil.h"
#include "gfx/PixelAccess.h"
#include "support/CaseName.h"

namespace {

using fixtures::pixelAt;
using fixtures::setPixel;

constexpr int W = 9;
constexpr int H = 4;

using Change = void (*)(SDL_Surface*, int frame);

SDL_Surface* frameOf(int k, Change change)
{
    SDL_Surface* frame = createSurface(W, H, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            setPixel(frame, x, y, 0xFF000000u | static_cast<Uint32>(y * W + x));
    change(frame, k);
    return frame;
}

bool samePixels(SDL_Surface* a, SDL_Surface* b)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                return false;
    return true;
}

struct Loop {
    const char* name;
    int frames;
    Change change;
};

class FrameChangesLoop : public testing::TestWithParam<Loop> {};

TEST_P(FrameChangesLoop, EveryFrameExactlyInAnyOrderOfShowing)
{
    const Loop& loop = GetParam();
    FrameChanges changes(frameOf(0, loop.change));
    for (int k = 1; k < loop.frames; ++k)
        ASSERT_TRUE(changes.append(frameOf(k, loop.change)));
    changes.finish();
    ASSERT_EQ(changes.count(), loop.frames);
    // Forward one by one twice round, then in steps that skip and wrap.
    std::vector<int> order;
    for (int k = 0; k < 2 * loop.frames; ++k)
        order.push_back(k % loop.frames);
    for (int k : {2, 1, 0, loop.frames - 1, 1})
        order.push_back(k % loop.frames);
    for (int k : order) {
        SDL_Surface* expected = frameOf(k, loop.change);
        EXPECT_TRUE(samePixels(changes.show(k), expected)) << "frame " << k;
        SDL_FreeSurface(expected);
    }
}

const Loop kLoops[] = {
    {"one_frame", 1, [](SDL_Surface*, int) {}},
    {"no_change", 4, [](SDL_Surface*, int) {}},
    {"one_word", 3, [](SDL_Surface* f, int k) { setPixel(f, 4, 2, 0xFF123400u + static_cast<Uint32>(k)); }},
    {"row_ends", 3,
     [](SDL_Surface* f, int k) {
         setPixel(f, 0, 1, static_cast<Uint32>(k));
         setPixel(f, W - 1, 1, static_cast<Uint32>(k));
         setPixel(f, W - 1, H - 1, static_cast<Uint32>(k));
     }},
    {"gaps_of_one_two_three", 4,
     [](SDL_Surface* f, int k) {
         for (int x : {0, 2, 5, 8})  // gaps of one and two words
             setPixel(f, x, 0, 0xAB000000u + static_cast<Uint32>(k));
         for (int x : {0, 4, 8})  // gaps of three
             setPixel(f, x, 2, 0xCD000000u + static_cast<Uint32>(k));
     }},
    {"only_the_top_byte", 2,
     [](SDL_Surface* f, int k) { setPixel(f, 3, 3, pixelAt(f, 3, 3) & (k ? 0x00FFFFFF : ~0u)); }},
    {"every_word", 5,
     [](SDL_Surface* f, int k) {
         for (int y = 0; y < H; ++y)
             for (int x = 0; x < W; ++x)
                 setPixel(f, x, y, static_cast<Uint32>(k * 1000 + y * W + x));
     }},
};

INSTANTIATE_TEST_SUITE_P(Loops, FrameChangesLoop, testing::ValuesIn(kLoops), CaseName());

TEST(FrameChanges, TakesOnlyFramesThatFitTheFirst)
{
    FrameChanges changes(createSurface(W, H, true));
    SDL_Surface* larger = createSurface(W + 1, H, true);
    SDL_Surface* withoutAlpha = createSurface(W, H, false);
    EXPECT_FALSE(changes.append(larger));
    EXPECT_FALSE(changes.append(withoutAlpha));
    SDL_FreeSurface(larger);
    SDL_FreeSurface(withoutAlpha);
    EXPECT_TRUE(changes.append(createSurface(W, H, true)));
}

}  // namespace
