// The title and stars screen on a data set written in code: the white flash
// over the previous screen's picture, no stars for 300 ms, the transition
// played once, then the looping stars for ever.
#include "screens/StarsIntroScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "gfx/FramesFreedAsShown.h"
#include "gfx/Preloader.h"
#include "screens/IntroFixtures.h"
#include "support/RaisedCause.h"

namespace {

using fixtures::layerBlend;
using fixtures::PERMANENT_COLOURS;
using fixtures::rgbAt;
using fixtures::TITLE_COLOUR;
using fixtures::TRANSITION_COLOURS;

constexpr Uint32 PREVIOUS = 0x406080;  // the get-ready screen's last picture

class StarsIntroScreenTest : public testing::Test {
protected:
    StarsIntroScreenTest()
        : _inData((fixtures::writeDataSet(_dir), _dir.path())), _window(fixtures::windowLikeSurface(704, 480))
    {
        SDL_FillRect(_window, nullptr, PREVIOUS);
    }

    TempDir _dir;
    fixtures::InDirectory _inData;
    fixtures::SurfaceHolder _window;
};

TEST_F(StarsIntroScreenTest, TitleFlashesWhiteOverThePreviousPicture)
{
    StarsIntroScreen screen;
    screen.attach(_window);
    const int flash[] = {85, 170, 255, 170, 85};
    Uint32 underTitle = PREVIOUS;  // the title's transparent half: only the white frame's black blends
    for (int tick = 1; tick <= 5; ++tick) {
        EXPECT_EQ(screen.tick(50), nullptr);
        const int alpha = flash[tick - 1];
        underTitle = layerBlend(underTitle, 0, alpha);
        EXPECT_EQ(rgbAt(_window, 75, 30), layerBlend(TITLE_COLOUR, 0xFFFFFF, alpha)) << "tick " << tick;
        EXPECT_EQ(rgbAt(_window, 10, 30), underTitle) << "tick " << tick;
        EXPECT_EQ(rgbAt(_window, 99, 59), layerBlend(TITLE_COLOUR, 0xFFFFFF, alpha)) << "tick " << tick;
        // No stars yet: the rest of the window is the previous picture.
        const SDL_Rect title = {0, 0, fixtures::TITLE_WIDTH, fixtures::TITLE_HEIGHT};
        EXPECT_EQ(fixtures::pixelsOutsideNot(_window, title, PREVIOUS), 0) << "tick " << tick;
    }
}

TEST_F(StarsIntroScreenTest, TransitionOnceThenTheLoopUnderTheTitle)
{
    StarsIntroScreen screen;
    screen.attach(_window);
    for (int tick = 1; tick <= 5; ++tick)
        screen.tick(50);
    // Ticks 6 to 12: transition frames 0, 0, 1, 1, 2, 2 and 2 again in the
    // tick in which it finishes; then the loop from its first frame.
    const Uint32 T0 = TRANSITION_COLOURS[0], T1 = TRANSITION_COLOURS[1], T2 = TRANSITION_COLOURS[2];
    const Uint32 P0 = PERMANENT_COLOURS[0], P1 = PERMANENT_COLOURS[1];
    const std::vector<Uint32> stars = {T0, T0, T1, T1, T2, T2, T2, P0, P0, P1, P1, P0, P0, P1, P1, P0};
    for (size_t k = 0; k < stars.size(); ++k) {
        const int tick = 6 + static_cast<int>(k);
        EXPECT_EQ(screen.tick(50), nullptr);
        EXPECT_EQ(rgbAt(_window, 500, 300), stars[k]) << "tick " << tick;
        EXPECT_EQ(rgbAt(_window, 10, 30), stars[k]) << "under the title's black, tick " << tick;
        EXPECT_EQ(rgbAt(_window, 75, 30), TITLE_COLOUR) << "tick " << tick;
        EXPECT_EQ(screen._transition->_finished, tick >= 12) << "tick " << tick;
    }
    for (int tick = 22; tick <= 400; ++tick)
        ASSERT_EQ(screen.tick(50), nullptr) << "tick " << tick;
    EXPECT_EQ(rgbAt(_window, 75, 30), TITLE_COLOUR);
}

// The screen's files planned and decoding on a worker, as the shell has them
// while the get-ready screen plays; decoded to the end when wanted.
std::unique_ptr<Preloader> decodingAhead(bool finished)
{
    std::unique_ptr<Preloader> preloader(new Preloader);
    preloader->plan(StarsIntroScreen::files());
    preloader->startWorker();
    while (finished && !preloader->planDecoded())
        SDL_Delay(1);
    return preloader;
}

// With the star frames decoded ahead (done before the switch, or still
// decoding when it comes) every tick draws what a screen loading them itself
// draws, and the transition's frames are freed once shown.
TEST_F(StarsIntroScreenTest, FramesDecodedAheadShowTheSameAtEveryTick)
{
    for (bool finishedFirst : {true, false}) {
        std::unique_ptr<Preloader> ahead = decodingAhead(finishedFirst);
        StarsIntroScreen taking;
        StarsIntroScreen loading;
        fixtures::SurfaceHolder window(fixtures::windowLikeSurface(704, 480));
        SDL_FillRect(window, nullptr, PREVIOUS);
        SDL_FillRect(_window, nullptr, PREVIOUS);
        taking.attach(window, ahead.get());
        loading.attach(_window);
        for (int tick = 1; tick <= 40; ++tick) {
            taking.tick(50);
            loading.tick(50);
            ASSERT_EQ(std::memcmp(static_cast<SDL_Surface*>(window)->pixels, static_cast<SDL_Surface*>(_window)->pixels,
                                  static_cast<size_t>(_window->pitch) * 480),
                      0)
                << "tick " << tick << (finishedFirst ? ", decoded before" : ", still decoding");
        }
        const auto& transition = dynamic_cast<FramesFreedAsShown&>(*taking._transition->_frames);
        EXPECT_EQ(transition._frames[0].data(), nullptr);
        EXPECT_EQ(transition._frames[1].data(), nullptr);
        EXPECT_TRUE(ahead->planDecoded());
    }
}

// Once decoded ahead, nothing is read again: the screen started at the switch
// plays through with every picture file turned unreadable after decoding.
TEST_F(StarsIntroScreenTest, FramesDecodedAheadAreNotReadAgain)
{
    std::unique_ptr<Preloader> ahead = decodingAhead(true);
    fixtures::writeTextFile("images/intro/title.png", "text");
    for (const char* frame : {"transition/t0", "transition/t1", "transition/t2", "permanent/p0", "permanent/p1"})
        fixtures::writeTextFile(std::string("images/intro/stars/") + frame + ".png", "text");
    StarsIntroScreen screen;
    screen.attach(_window, ahead.get());
    for (int tick = 1; tick <= 40; ++tick)
        screen.tick(50);
    EXPECT_EQ(rgbAt(_window, 500, 300), PERMANENT_COLOURS[1]);
    EXPECT_EQ(rgbAt(_window, 75, 30), TITLE_COLOUR);
}

// Decoded ahead or not, the first error met in the order of loading wins:
// the transition's frames, the looping ones, then the title.
TEST(StarsIntroScreenErrors, ErrorsOfFramesDecodedAheadAsOfFramesLoadedHere)
{
    const struct {
        const char* name;
        std::function<void(const TempDir&)> damage;
        std::string location;
        std::string message;
    } cases[] = {
        {"unreadable_transition_frame_before_missing_loop",
         [](const TempDir& dir) {
             fixtures::writeTextFile(dir.file("images/intro/stars/transition/t1.png"), "text");
             std::remove(dir.file("images/intro/stars/permanent/p0.png").c_str());
             std::remove(dir.file("images/intro/stars/permanent/p1.png").c_str());
         },
         "(ImageFrame)::load: ", "cannot load \"images/intro/stars/transition/t1.png\""},
        {"unreadable_loop_frame_before_the_title",
         [](const TempDir& dir) {
             fixtures::writeTextFile(dir.file("images/intro/stars/permanent/p1.png"), "text");
             fixtures::writeTextFile(dir.file("images/intro/title.png"), "text");
         },
         "(ImageFrame)::load: ", "cannot load \"images/intro/stars/permanent/p1.png\""},
        {"missing_transition",
         [](const TempDir& dir) {
             for (const char* frame : {"t0", "t1", "t2"})
                 std::remove(dir.file(std::string("images/intro/stars/transition/") + frame + ".png").c_str());
             std::remove(dir.file("images/intro/stars/transition").c_str());
         },
         "transition(AnimatedSequence)::AnimatedSequence: ",
         "\"images/intro/stars/transition\" is not a valid directory"},
        {"unreadable_title",
         [](const TempDir& dir) { fixtures::writeTextFile(dir.file("images/intro/title.png"), "text"); },
         "(ImageFrame)::load: ", "cannot load \"images/intro/title.png\""},
    };
    fixtures::SurfaceHolder window(fixtures::windowLikeSurface(704, 480));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fixtures::writeDataSet(dir);
        c.damage(dir);
        fixtures::InDirectory inData(dir.path());
        StarsIntroScreen loading;
        EXPECT_CAUSE(loading.attach(window), c.location, c.message);
        std::unique_ptr<Preloader> ahead = decodingAhead(true);
        StarsIntroScreen taking;
        EXPECT_CAUSE(taking.attach(window, ahead.get()), c.location, c.message);
    }
}

TEST(StarsIntroScreenErrors, StarsAndTitleErrors)
{
    fixtures::SurfaceHolder window(fixtures::windowLikeSurface(704, 480));
    {
        TempDir dir;
        fixtures::writeDataSet(dir);
        std::remove(dir.file("images/intro/stars/permanent/p0.png").c_str());
        std::remove(dir.file("images/intro/stars/permanent/p1.png").c_str());
        fixtures::InDirectory inData(dir.path());
        StarsIntroScreen screen;
        EXPECT_CAUSE(screen.attach(window), "permanent(AnimatedSequence)::AnimatedSequence: ",
                     "no image files found in \"images/intro/stars/permanent\"");
    }
    {
        TempDir dir;
        fixtures::writeDataSet(dir);
        std::remove(dir.file("images/intro/title.png").c_str());
        fixtures::InDirectory inData(dir.path());
        StarsIntroScreen screen;
        EXPECT_CAUSE(screen.attach(window), "(ImageFrame)::load: ", "cannot load \"images/intro/title.png\"");
    }
}

}  // namespace
