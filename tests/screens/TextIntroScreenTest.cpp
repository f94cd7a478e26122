// The text intro screen, played through the program's refresh tick on a
// data set written in code: every checked frame is compared pixel by pixel
// with the font sheet's glyphs at their centred places.
#include "screens/TextIntroScreen.h"

#include <gtest/gtest.h>

#include "screens/GetReadyIntroScreen.h"
#include "screens/IntroFixtures.h"
#include "support/RaisedCause.h"

namespace {

using fixtures::layerBlend;

// The ink of the glyphs after a flash tick at alpha: the recoloured font,
// then its white silhouette, both blended onto the previous tick's ink.
Uint32 flashInk(Uint32 previous, int alpha)
{
    return layerBlend(layerBlend(previous, 0x440000, alpha), 0xFFFFFF, alpha);
}

class TextIntroScreenTest : public testing::Test {
protected:
    TextIntroScreenTest() : _inData((fixtures::writeDataSet(_dir), _dir.path())) {}

    TempDir _dir;
    fixtures::InDirectory _inData;
};

TEST_F(TextIntroScreenTest, FirstTextFlashesInThroughWhiteAndStands)
{
    fixtures::IntroRun run;
    SDL_Surface* window = run.window();
    const std::vector<std::string> kromb = {"KROMB"};
    Uint32 ink = 0;
    const int flash[] = {51, 102, 153, 204, 255, 204, 153, 102, 51};
    for (int tick = 1; tick <= 9; ++tick) {
        run.tick();
        ink = flashInk(ink, flash[tick - 1]);
        fixtures::expectText(window, kromb, 240, ink, 0, 0, "tick " + std::to_string(tick));
    }
    run.tick();
    fixtures::expectText(window, kromb, 240, 0x440000, 0, 0, "tick 10");
    // "KROMB" starts at x 272: the K's top-left block pixel and the pixel before the text.
    EXPECT_EQ(fixtures::rgbAt(window, 272 + 8, 240 + 8), 0x440000u);
    EXPECT_EQ(fixtures::rgbAt(window, 271 + 8, 240 + 8), 0u);
    run.tickTo(79);
    fixtures::expectText(window, kromb, 240, 0x440000, 0, 0, "tick 79");
}

TEST_F(TextIntroScreenTest, ClosingFadeClearsAndDimsThenTheNextTextStarts)
{
    fixtures::IntroRun run;
    SDL_Surface* window = run.window();
    const int closing[] = {255, 230, 204, 179, 153, 128, 102, 77, 51, 26};
    for (int tick = 80; tick <= 89; ++tick) {
        run.tickTo(tick);
        fixtures::expectText(window, {"KROMB"}, 240, layerBlend(0, 0x440000, closing[tick - 80]), 0, 0,
                             "tick " + std::to_string(tick));
    }
    run.tickTo(90);
    fixtures::expectText(window, {}, 0, 0, 0, 0, "tick 90");
    run.tickTo(91);
    fixtures::expectText(window, {"PRESENTS"}, 240, flashInk(0, 51), 0, 0, "tick 91");
}

TEST_F(TextIntroScreenTest, EveryTextAtItsLinesAndThenTheHandOver)
{
    const struct {
        int tick;
        std::vector<std::string> lines;
        int y;
    } standing[] = {
        {100, {"PRESENTS"}, 240},
        {190, {"ANOTHER", "REMAKE"}, 240},
        {280, {"OF"}, 240},
        {370, {"A", "FERROWICK", "GAME"}, 192},
        {449, {"A", "FERROWICK", "GAME"}, 192},
    };
    fixtures::IntroRun run;
    SDL_Surface* window = run.window();
    for (const auto& text : standing) {
        run.tickTo(text.tick);
        const Uint32 ink = text.tick == 449 ? layerBlend(0, 0x440000, 26) : 0x440000;
        fixtures::expectText(window, text.lines, text.y, ink, 0, 0, "tick " + std::to_string(text.tick));
    }
    run.tickTo(450);
    fixtures::expectText(window, {}, 0, 0, 0, 0, "tick 450");
    EXPECT_NE(dynamic_cast<TextIntroScreen*>(run.program._context), nullptr);
    run.tickTo(451);
    EXPECT_NE(dynamic_cast<GetReadyIntroScreen*>(run.program._context), nullptr) << "tick 451";
    // The new screen has started (its items are loaded) but has not drawn yet.
    fixtures::expectText(window, {}, 0, 0, 0, 0, "tick 451");
}

TEST(TextIntroScreenStart, MissingFontSheetIsRaisedByStart)
{
    TempDir dir;
    fixtures::DataSet options;
    options.font = false;
    fixtures::writeDataSet(dir, options);
    fixtures::InDirectory inData(dir.path());
    fixtures::SurfaceHolder window(fixtures::windowLikeSurface(704, 480));
    TextIntroScreen screen;
    EXPECT_CAUSE(screen.attach(window), "(ImageFrame)::load: ", "cannot load \"images/fonts.png\"");
    EXPECT_TRUE(screen._font._glyphs.empty());
}

}  // namespace
