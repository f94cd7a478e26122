// The headless capture tool: frames of chosen ticks, the default end after
// one pass through the looping stars, usage and error reports. A few checks
// run on the build's generated data set when it has been made.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

#include "program/ProgramRuns.h"
#include "screens/IntroFixtures.h"

namespace {

using fixtures::layerBlend;

const std::string TOOL = fixtures::buildPath("tools/quillbright-capture");
const std::string USAGE = "usage: quillbright-capture [--ticks N,M,...] [--every K] OUTDIR\n";

std::vector<std::string> listing(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* stream = opendir(dir.c_str())) {
        while (dirent* entry = readdir(stream))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(stream);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CaptureTool : public testing::Test {
protected:
    CaptureTool() { fixtures::writeDataSet(_dir); }

    // A saved frame, loaded back; checked with the font sheet of the data dir.
    fixtures::SurfaceHolder* frame(const std::string& name)
    {
        _frames.emplace_back(new fixtures::SurfaceHolder(IMG_Load(_dir.file("out/" + name).c_str())));
        EXPECT_NE(_frames.back()->surface, nullptr) << name;
        return _frames.back().get();
    }

    TempDir _dir;
    std::vector<std::unique_ptr<fixtures::SurfaceHolder>> _frames;
};

TEST_F(CaptureTool, WritesTheChosenTicks)
{
    const fixtures::Run run = fixtures::runIn(_dir.path(), TOOL + " --ticks 451,1,10 --every 100 out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(listing(_dir.file("out")),
              (std::vector<std::string>{"tick-000001.png", "tick-000010.png", "tick-000100.png", "tick-000200.png",
                                        "tick-000300.png", "tick-000400.png", "tick-000451.png"}));
    fixtures::InDirectory inData(_dir.path());
    const Uint32 flash = layerBlend(layerBlend(0, 0x440000, 51), 0xFFFFFF, 51);
    fixtures::expectText(*frame("tick-000001.png"), {"KROMB"}, 240, flash, 0, 0, "tick 1");
    fixtures::expectText(*frame("tick-000010.png"), {"KROMB"}, 240, 0x440000, 0, 0, "tick 10");
    fixtures::expectText(*frame("tick-000200.png"), {"ANOTHER", "REMAKE"}, 240, 0x440000, 0, 0, "tick 200");
    fixtures::expectText(*frame("tick-000400.png"), {"A", "FERROWICK", "GAME"}, 192, 0x440000, 0, 0, "tick 400");
    fixtures::expectText(*frame("tick-000451.png"), {}, 0, 0, 0, 0, "tick 451");
}

// The window surface is cleared once the mode is set: the compatibility layer
// hands over memory that was never written (shown here by having the C
// library fill new blocks with a pattern), and the first text is blended
// onto whatever is there.
TEST_F(CaptureTool, FirstTextIsBlendedOntoAClearedWindowOnTheCompatibilityLayer)
{
    const std::string compat = "/usr/lib/x86_64-linux-gnu/sdl12-compat";
    if (access((compat + "/libSDL-1.2.so.0").c_str(), F_OK) != 0)
        GTEST_SKIP() << "no SDL 1.2 compatibility layer";
    // Leaks of the layer's drivers are no part of this check.
    const fixtures::Run run = fixtures::runIn(_dir.path(), "env LD_LIBRARY_PATH=" + compat
                                                               + " MALLOC_PERTURB_=165 LSAN_OPTIONS=detect_leaks=0 "
                                                               + TOOL + " --ticks 1 out");
    EXPECT_EQ(run.status, 0) << run.err;
    fixtures::InDirectory inData(_dir.path());
    const Uint32 flash = layerBlend(layerBlend(0, 0x440000, 51), 0xFFFFFF, 51);
    fixtures::expectText(*frame("tick-000001.png"), {"KROMB"}, 240, flash, 0, 0, "tick 1, compatibility layer");
}
TEST_F(CaptureTool, WithoutTicksPlaysTheIntroThroughOnce)
{
    // Text screen 450 ticks, get-ready returned in 451 and done after
    // 4 x 60 + 4 x (1 + 2 + 3 + 4) = 280 more, the title flash and transition
    // 12, then the two looping frames until the first shows again: tick 748.
    const fixtures::Run run = fixtures::runIn(_dir.path(), TOOL + " --every 374 out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listing(_dir.file("out")), (std::vector<std::string>{"tick-000374.png", "tick-000748.png"}));
    fixtures::SurfaceHolder& last = *frame("tick-000748.png");
    EXPECT_EQ(fixtures::rgbAt(last, 500, 300), fixtures::PERMANENT_COLOURS[0]);
    EXPECT_EQ(fixtures::rgbAt(last, 75, 30), fixtures::TITLE_COLOUR);
    EXPECT_EQ(fixtures::rgbAt(last, 10, 30), fixtures::PERMANENT_COLOURS[0]);
}

// A looping frame of another size is drawn at the top left, where every frame
// is drawn, over what the frame before left; the loop goes on after it, and
// the run ends as it does with frames that all fit.
TEST_F(CaptureTool, LoopFrameOfAnotherSizeIsDrawnAndTheLoopGoesOn)
{
    const Uint32 small = 0xABCDEF, third = 0x003000;
    fixtures::writeSolidPng(_dir.file("images/intro/stars/permanent/p1.png"), 352, 240, small);
    fixtures::writeSolidPng(_dir.file("images/intro/stars/permanent/p2.png"), 704, 480, third);
    // The loop starts in tick 744: p0 in 744 and 745, p1 in 746 and 747, p2
    // in 748 and 749, p0 again in 750.
    const fixtures::Run run = fixtures::runIn(_dir.path(), TOOL + " --every 2 out", 30);
    ASSERT_EQ(run.status, 0) << run.err;
    fixtures::SurfaceHolder& misfit = *frame("tick-000746.png");
    EXPECT_EQ(fixtures::rgbAt(misfit, 100, 100), small);
    EXPECT_EQ(fixtures::rgbAt(misfit, 351, 239), small);
    EXPECT_EQ(fixtures::rgbAt(misfit, 352, 100), fixtures::PERMANENT_COLOURS[0]);
    EXPECT_EQ(fixtures::rgbAt(misfit, 500, 300), fixtures::PERMANENT_COLOURS[0]);
    EXPECT_EQ(fixtures::rgbAt(misfit, 75, 30), fixtures::TITLE_COLOUR);
    EXPECT_EQ(fixtures::rgbAt(*frame("tick-000748.png"), 100, 100), third);
    EXPECT_EQ(fixtures::rgbAt(*frame("tick-000750.png"), 100, 100), fixtures::PERMANENT_COLOURS[0]);
    EXPECT_EQ(listing(_dir.file("out")).back(), "tick-000750.png") << "the run ends after one pass of the loop";
}

TEST_F(CaptureTool, BadArgumentsGetTheUsage)
{
    for (const char* arguments : {"", "out extra", "--ticks", "--ticks 0 out", "--ticks 1,,2 out", "--ticks 1,x out",
                                  "--every 0 out", "--every 2 --every 3 out", "--ticks 5", "--frames 3 out", "out"}) {
        const fixtures::Run run = fixtures::runIn(_dir.path(), TOOL + " " + arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err, USAGE) << arguments;
    }
    EXPECT_EQ(listing(_dir.path()), (std::vector<std::string>{"images", DataDirectory::MARKER})) << "nothing written";
}

TEST_F(CaptureTool, ErrorsAreReportedAsTheProgramReportsThem)
{
    std::remove(_dir.file("images/fonts.png").c_str());
    fixtures::Run run = fixtures::runIn(_dir.path(), TOOL + " --ticks 1 out");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "** Error: (ImageFrame)::load: cannot load \"images/fonts.png\"");

    TempDir other;
    fixtures::DataSet options;
    options.missingItem = "vorkel";
    fixtures::writeDataSet(other, options);
    run = fixtures::runIn(other.path(), TOOL + " --ticks 450,452 out");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "** Error: vorkel(AnimatedSequence)::AnimatedSequence: \"images/intro/vorkel\" is not a valid directory");
    EXPECT_EQ(listing(other.file("out")), (std::vector<std::string>{"tick-000450.png"}));

    fixtures::writeTextFile(other.file("taken"), "");
    run = fixtures::runIn(other.path(), TOOL + " --ticks 1 taken");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "** Error: (PngWriter)::writeRgb: cannot write \"taken/tick-000001.png\"");

    // An OUTDIR named with control characters is quoted escaped.
    fixtures::writeTextFile(other.file("taken\033[2J"), "");
    run = fixtures::runIn(other.path(), TOOL + " --ticks 1 \"$(printf 'taken\\033[2J')\"");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "** Error: (PngWriter)::writeRgb: cannot write \"taken\\x1b[2J/tick-000001.png\"");
}

// The generated data set: the first text's frames at the font sheet's glyphs.
TEST(CaptureToolOnGeneratedData, FirstTextFrames)
{
    const std::string data = fixtures::generatedDataSet();
    if (data.empty())
        GTEST_SKIP() << "no generated data set in " << QB_BUILD_DIR << "/data";
    TempDir out;
    const fixtures::Run run = fixtures::runIn(data, TOOL + " --ticks 1,10,190 '" + out.path() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    fixtures::InDirectory inData(data);
    fixtures::SurfaceHolder first(IMG_Load(out.file("tick-000001.png").c_str()));
    fixtures::SurfaceHolder tenth(IMG_Load(out.file("tick-000010.png").c_str()));
    fixtures::SurfaceHolder third(IMG_Load(out.file("tick-000190.png").c_str()));
    ASSERT_NE(first.surface, nullptr);
    ASSERT_NE(tenth.surface, nullptr);
    ASSERT_NE(third.surface, nullptr);
    fixtures::expectText(first, {"KROMB"}, 240, layerBlend(layerBlend(0, 0x440000, 51), 0xFFFFFF, 51), 0, 0, "tick 1");
    fixtures::expectText(tenth, {"KROMB"}, 240, 0x440000, 0, 0, "tick 10");
    fixtures::expectText(third, {"ANOTHER", "REMAKE"}, 240, 0x440000, 0, 0, "tick 190");
}

}  // namespace
