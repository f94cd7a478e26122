// The get-ready screen on a data set written in code: four items of 1 to 4
// frames, each frame its own colour, checked tick by tick against the
// item timeline (fade-in on frame 0, animation, hold, fade-out, next item).
#include "screens/GetReadyIntroScreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "screens/IntroFixtures.h"
#include "screens/StarsIntroScreen.h"
#include "support/RaisedCause.h"

namespace {

using fixtures::itemColour;
using fixtures::ITEMS;
using fixtures::layerBlend;
using fixtures::rgbAt;

class GetReadyIntroScreenTest : public testing::Test {
protected:
    GetReadyIntroScreenTest()
        : _inData((fixtures::writeDataSet(_dir), _dir.path())), _window(fixtures::windowLikeSurface(704, 480))
    {
        SDL_FillRect(_window, nullptr, 0);
    }

    TempDir _dir;
    fixtures::InDirectory _inData;
    fixtures::SurfaceHolder _window;
};

TEST_F(GetReadyIntroScreenTest, ItemsArePlacedAroundTheirCentres)
{
    GetReadyIntroScreen screen;
    screen.attach(_window);
    ASSERT_EQ(screen._items.size(), 4u);
    const int expected[4][2] = {{563 - 10, 336 - 5}, {140 - 15, 240 - 10}, {352 - 8, 240 - 4}, {352 - 20, 144 - 7}};
    int i = 0;
    for (AnimatedSequence* item : screen._items) {
        EXPECT_EQ(item->name(), MyString(ITEMS[i].name));
        EXPECT_EQ(item->_rect.x, expected[i][0]) << ITEMS[i].name;
        EXPECT_EQ(item->_rect.y, expected[i][1]) << ITEMS[i].name;
        EXPECT_EQ(item->_count, ITEMS[i].frames) << ITEMS[i].name;
        EXPECT_EQ(item->_frameMs, 200);
        EXPECT_FALSE(item->_loop);
        EXPECT_EQ(item->debug_level(), 0) << "the items keep their own level";
        ++i;
    }
    EXPECT_EQ(screen.debug_level(), 1);
}

TEST_F(GetReadyIntroScreenTest, EachItemFollowsItsTimeline)
{
    GetReadyIntroScreen screen;
    screen.attach(_window);
    std::vector<AnimatedSequence*> items(screen._items.begin(), screen._items.end());
    std::unique_ptr<GameContext> successor;
    int itemStart = 0;             // the tick in which the item's fade-in was armed
    Uint32 centre = 0;             // what the item's centre pixel showed in the previous tick
    int faintX = -1, faintY = -1;  // the previous item's centre and its last picture
    Uint32 faint = 0;
    for (int i = 0; i < 4; ++i) {
        const int n = ITEMS[i].frames;
        const SDL_Rect rect = items[static_cast<size_t>(i)]->_rect;
        const int cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
        const Uint32 last = itemColour(i, n - 1);
        const SDL_Surface* format = items[static_cast<size_t>(i)]->_frames->frame(0);
        for (int t = 1; t <= 60 + 4 * n; ++t) {
            const int tick = itemStart + t;
            GameContext* returned = screen.tick(50);
            const std::string where = std::string(ITEMS[i].name) + " t " + std::to_string(t);
            const AnimatedSequence& item = *items[static_cast<size_t>(i)];
            Uint32 want;
            if (t < 20) {  // fading in on frame 0, onto the previous tick's picture
                EXPECT_EQ(item._index, 0) << where;
                want = layerBlend(centre, itemColour(i, 0), 50 * t * 255 / 1000, format);
            } else if (t < 20 + 4 * n) {  // animating: a frame change every 200 ms
                EXPECT_EQ(item._index, (t - 20) / 4) << where;
                want = itemColour(i, (t - 20) / 4);
            } else if (t < 40 + 4 * n) {  // finished at 1000 + 200 n: holding the last frame
                EXPECT_EQ(item._index, n - 1) << where;
                want = last;
            } else if (t < 60 + 4 * n) {  // fading out on its cleared rectangle
                const int fadeTime = 50 * (t - 20 - 4 * n);
                want = layerBlend(0, last, 255 - (fadeTime - 1000) * 255 / 1000, format);
            } else {  // cleared window, drawn once more at the last level, 13
                want = layerBlend(0, last, 13, format);
                EXPECT_EQ(fixtures::pixelsOutsideNot(_window, rect, 0), 0) << where;
            }
            EXPECT_EQ(rgbAt(_window, cx, cy), want) << where << " (tick " << tick << ")";
            // Armed when the animation finishes: at 1000 + 200 n ms (1200 for one
            // frame, 1800 for four); the next item's start clears it again.
            const bool armed = t >= 20 + 4 * n && (t < 60 + 4 * n || i == 3);
            EXPECT_EQ(screen._fadeOutStarted, armed) << where;
            EXPECT_EQ(returned != nullptr, i == 3 && t == 60 + 4 * n) << where;
            if (returned != nullptr) {
                successor.reset(returned);
                EXPECT_NE(dynamic_cast<StarsIntroScreen*>(returned), nullptr);
            }
            centre = rgbAt(_window, cx, cy);
            if (faintX >= 0 && t < 60 + 4 * n) {
                EXPECT_EQ(rgbAt(_window, faintX, faintY), faint) << where << ": the previous item stays";
            }
        }
        // The whole item sits exactly in its rectangle.
        EXPECT_EQ(rgbAt(_window, rect.x, rect.y), layerBlend(0, last, 13, format));
        EXPECT_EQ(rgbAt(_window, rect.x + rect.w - 1, rect.y + rect.h - 1), layerBlend(0, last, 13, format));
        EXPECT_EQ(rgbAt(_window, rect.x - 1, rect.y), 0u);
        EXPECT_EQ(rgbAt(_window, rect.x + rect.w, rect.y + rect.h - 1), 0u);
        // The next item was armed in that tick, on the cleared window.
        itemStart += 60 + 4 * n;
        centre = 0;
        faintX = cx;
        faintY = cy;
        faint = layerBlend(0, last, 13, format);
    }
    // An item of n frames takes 3000 + 200 n ms: 60 + 4 n ticks.
    EXPECT_EQ(itemStart, (60 + 4) + (60 + 8) + (60 + 12) + (60 + 16));
    ASSERT_NE(successor, nullptr);
}

TEST(GetReadyIntroScreenErrors, MissingOrBrokenItemsAreRaisedByStart)
{
    fixtures::SurfaceHolder window(fixtures::windowLikeSurface(704, 480));
    {
        TempDir dir;
        fixtures::DataSet options;
        options.missingItem = "hands";
        fixtures::writeDataSet(dir, options);
        fixtures::InDirectory inData(dir.path());
        GetReadyIntroScreen screen;
        EXPECT_CAUSE(screen.attach(window),
                     "hands(AnimatedSequence)::AnimatedSequence: ", "\"images/intro/hands\" is not a valid directory");
        EXPECT_EQ(screen._items.size(), 2u) << "the items made so far stay with the screen";
    }
    {
        TempDir dir;
        fixtures::writeDataSet(dir);
        dir.make_dir("images/intro/empty");
        std::remove(dir.file("images/intro/cap/frame0.png").c_str());
        fixtures::writeTextFile(dir.file("images/intro/cap/frame0.png"), "");
        fixtures::InDirectory inData(dir.path());
        GetReadyIntroScreen screen;
        EXPECT_CAUSE(screen.attach(window), "(ImageFrame)::load: ", "cannot load \"images/intro/cap/frame0.png\"");
    }
    {
        TempDir dir;
        fixtures::DataSet options;
        options.missingItem = "shoe";
        fixtures::writeDataSet(dir, options);
        dir.make_dir("images/intro/shoe");
        fixtures::InDirectory inData(dir.path());
        GetReadyIntroScreen screen;
        EXPECT_CAUSE(screen.attach(window),
                     "shoe(AnimatedSequence)::AnimatedSequence: ", "no image files found in \"images/intro/shoe\"");
    }
}

}  // namespace
