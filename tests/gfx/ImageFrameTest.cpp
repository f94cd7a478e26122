// ImageFrame: loading (plain and keyed), ownership rules for copies, drawing.
#include "gfx/ImageFrame.h"

#include <gtest/gtest.h>

#include "gfx/ImageFixtures.h"
#include "support/RaisedCause.h"
#include "support/StuckFifo.h"
#include "sys/util/MyVector.h"

namespace {

using fixtures::pixelAt;
using fixtures::SurfaceHolder;

TEST(ImageFrame, UnreadableFilesRaiseAndLeaveTheFrameEmpty)
{
    TempDir dir;
    fixtures::writeTextFile(dir.file("notes.png"), "not a picture");
    // A directory that carries a picture's name, so the extension cannot decide the outcome.
    dir.make_dir("folder.png");
    for (const std::string& path : {dir.file("missing.png"), dir.file("notes.png"), dir.file("folder.png")}) {
        // Each path gets a new frame, so the null check after the failed load does not depend on
        // the path before it.
        ImageFrame frame;
        EXPECT_CAUSE(frame.load(path.c_str()), "(ImageFrame)::load: ", "cannot load \"" + path + "\"");
        EXPECT_EQ(frame.data(), nullptr) << path;
    }
}

// A pipe or a device where a picture should be is declined without being
// opened: opening a pipe for reading waits for a writer that may never come.
TEST(ImageFrame, FilesThatAreNotRegularAreNotOpened)
{
    TempDir dir;
    StuckFifo fifo(dir.file("pipe.png"));
    // Reading /dev/zero never reaches an end and /dev/null ends at once, so these two cover both
    // extremes of a device read as a file.
    for (const std::string& path : {fifo.path(), std::string("/dev/zero"), std::string("/dev/null")}) {
        ImageFrame frame;
        EXPECT_CAUSE(frame.load(path.c_str()), "(ImageFrame)::load: ", "cannot load \"" + path + "\"");
        EXPECT_EQ(frame.data(), nullptr) << path;
    }
    EXPECT_FALSE(fifo.reader_waited()) << "the load opened the pipe and waited for a writer";
}

TEST(ImageFrame, KeyedLoadMakesTheKeyTransparent)
{
    TempDir dir;
    fixtures::writePng(dir.file("bw.png"), 2, 1, {0x000000, 0xFFFFFF});
    ImageFrame frame;
    // The second argument is the key, here black. The black pixel becomes the word 0, colour and
    // alpha both cleared, and the white one gets alpha 0xFF and reads 0xFFFFFFFF.
    frame.load((dir.file("bw.png")).c_str(), 0);
    ASSERT_NE(frame.data(), nullptr);
    EXPECT_EQ(pixelAt(frame.data(), 0, 0), 0u);
    EXPECT_EQ(pixelAt(frame.data(), 1, 0), 0xFFFFFFFFu);

    // Drawn with its per-pixel alpha, only the white pixel shows.
    SurfaceHolder target(fixtures::windowLikeSurface(2, 1));
    // With red below, a skipped black pixel (red stays) can be told from one that was drawn
    // (black).
    SDL_FillRect(target, nullptr, 0xFF0000);
    frame.blitAt(target, 0, 0);
    EXPECT_EQ(pixelAt(target, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixelAt(target, 1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ImageFrame, VectorOfEmptyFramesGrowsAndLoadsInPlace)
{
    TempDir dir;
    fixtures::writeSolidPng(dir.file("a.png"), 3, 2, 0x123456);
    MyVector<ImageFrame> frames;
    // The vector has its final size before the first load, because a frame that holds a surface
    // cannot be copied, as the death test below shows.
    frames.resize(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i].data(), nullptr);
    for (int i = 0; i < 3; ++i)
        frames[i].load((dir.file("a.png")).c_str());
    EXPECT_EQ(frames[2].data()->w, 3);
    EXPECT_EQ(fixtures::rgbAt(frames[1].data(), 2, 1), 0x123456u);
}

TEST(ImageFrame, BlitAtClipsAtTheEdges)
{
    ImageFrame frame(SurfacePtr(fixtures::windowLikeSurface(4, 4)));
    SDL_FillRect(frame.data(), nullptr, 0x00FF00);
    SurfaceHolder target(fixtures::windowLikeSurface(6, 6));
    SDL_FillRect(target, nullptr, 0);
    // The 4 x 4 frame would cover x -2..1 and y 4..7. On the 6 x 6 target only x 0..1 and y 4..5
    // remain, which is the condition in the loop.
    frame.blitAt(target, -2, 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(target, x, y), (x < 2 && y >= 4) ? 0x00FF00u : 0u) << x << "," << y;
}

TEST(ImageFrame, SetDataReplacesAndSelfAssignmentIsHarmless)
{
    ImageFrame frame(SurfacePtr(fixtures::windowLikeSurface(1, 1)));
    SDL_Surface* other = fixtures::windowLikeSurface(2, 2);
    frame.setData(SurfacePtr(other));  // the first surface is freed (the sanitizer build sees a leak otherwise)
    // The same pointer comes back: the frame takes the surface over and does not duplicate it.
    EXPECT_EQ(frame.data(), other);
    ImageFrame empty;
    // Self-assignment is tried on an empty frame, since assigning to a full one ends the process.
    ImageFrame& alias = empty;
    empty = alias;
    EXPECT_EQ(empty.data(), nullptr);
}

TEST(ImageFrameDeath, FramesWithSurfacesAreNotCopied)
{
    // The block runs in a child process that is expected to exit with code 1, so the surfaces made
    // there need no cleanup here.
    EXPECT_EXIT(
        {
            ImageFrame full(SurfacePtr(fixtures::windowLikeSurface(1, 1)));
            ImageFrame copy(full);
        },
        testing::ExitedWithCode(1), "src/gfx/ImageFrame.cpp:[0-9]+: failed assertion `other.data\\(\\) == 0`");
    // Assignment looks at its target: a full frame is refused even when the source is empty.
    EXPECT_EXIT(
        {
            ImageFrame full(SurfacePtr(fixtures::windowLikeSurface(1, 1)));
            ImageFrame empty;
            full = empty;
        },
        testing::ExitedWithCode(1), "failed assertion `data\\(\\) == 0`");
    EXPECT_EXIT(
        {
            ImageFrame empty;
            SDL_Surface* target = fixtures::windowLikeSurface(1, 1);
            empty.blitAt(target, 0, 0);
        },
        testing::ExitedWithCode(1), "src/gfx/ImageFrame.cpp:[0-9]+: failed assertion `data\\(\\) != 0`");
}

}  // namespace
