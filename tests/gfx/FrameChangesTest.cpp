// FrameChanges: after moving on to any frame, forward or wrapping, skipping
// frames or not, the working surface holds exactly that frame's pixel words.
// Frames are built in code with changes of every shape: none, one word, runs
// at the row ends, runs with short unchanged gaps, every word; frames that do
// not fit the first are kept whole among them.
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

SurfacePtr frameOf(int k, Change change)
{
    SurfacePtr frame = createSurface(W, H, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            setPixel(frame.get(), x, y, 0xFF000000u | static_cast<Uint32>(y * W + x));
    change(frame.get(), k);
    return frame;
}

bool samePixels(SDL_Surface* a, SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h)
        return false;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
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
        changes.append(frameOf(k, loop.change));
    changes.finish();
    ASSERT_EQ(changes.count(), loop.frames);
    // Forward one by one twice round, then in steps that skip and wrap.
    std::vector<int> order;
    for (int k = 0; k < 2 * loop.frames; ++k)
        order.push_back(k % loop.frames);
    for (int k : {2, 1, 0, loop.frames - 1, 1})
        order.push_back(k % loop.frames);
    for (int k : order)
        EXPECT_TRUE(samePixels(changes.frame(k), frameOf(k, loop.change).get())) << "frame " << k;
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

// Frames of another size, or without the first's alpha channel, are kept
// whole and shown as they are; the frames around them still come out exact,
// whichever way the loop is walked.
TEST(FrameChanges, FramesThatDoNotFitTheFirstAreKeptWhole)
{
    const Change light = [](SDL_Surface* f, int k) { setPixel(f, k, 1, 0xFFFFFFFFu); };
    auto larger = [] {
        SurfacePtr frame = createSurface(W + 1, H, true);
        SDL_FillRect(frame.get(), nullptr, 0xFF102030);
        return frame;
    };
    auto withoutAlpha = [] {
        SurfacePtr frame = createSurface(W, H, false);
        SDL_FillRect(frame.get(), nullptr, 0x405060);
        return frame;
    };
    std::vector<SurfacePtr> expected;
    expected.push_back(frameOf(0, light));
    expected.push_back(larger());
    expected.push_back(frameOf(2, light));
    expected.push_back(withoutAlpha());
    expected.push_back(frameOf(4, light));
    FrameChanges changes(frameOf(0, light));
    changes.append(larger());
    changes.append(frameOf(2, light));
    changes.append(withoutAlpha());
    changes.append(frameOf(4, light));
    changes.finish();
    ASSERT_EQ(changes.count(), 5);
    for (int k : {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 3, 0, 2, 4, 1})
        EXPECT_TRUE(samePixels(changes.frame(k), expected[static_cast<size_t>(k)].get())) << "frame " << k;
}

}  // namespace
