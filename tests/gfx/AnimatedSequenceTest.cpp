// AnimatedSequence: loading a directory (order, skipped entries, errors),
// frame stepping and wrapping, drawing with opacity and clipping.
#include "gfx/AnimatedSequence.h"

#include <gtest/gtest.h>

#include "gfx/FramesFreedAsShown.h"
#include "gfx/ImageFixtures.h"
#include "gfx/Preloader.h"
#include "support/CaseName.h"
#include "support/RaisedCause.h"
#include "support/StuckFifo.h"

namespace {

using fixtures::pixelAt;
using fixtures::SurfaceHolder;

// Three 4 x 2 frames a, b, c of distinct colours, written out of order.
std::string threeFrames(const TempDir& dir)
{
    const std::string path = dir.make_dir("anim");
    fixtures::writeSolidPng(path + "/c.png", 4, 2, 0x0000CC);
    fixtures::writeSolidPng(path + "/a.png", 4, 2, 0xAA0000);
    fixtures::writeSolidPng(path + "/b.png", 4, 2, 0x00BB00);
    return path;
}

// Sampling the top-left pixel is enough because these frames are one solid colour. It is read
// through the sequence's own store, so it tells which file ended up at that index.
Uint32 frameColour(const AnimatedSequence& sequence, int index)
{
    return fixtures::rgbAt(sequence._frames->frame(index), 0, 0);
}

TEST(AnimatedSequence, LoadsEveryFileInNameOrder)
{
    TempDir dir;
    const std::string path = threeFrames(dir);
    dir.make_dir("anim/nested");  // a sub-directory is not a frame
    AnimatedSequence sequence(path.c_str(), 100, 0);
    EXPECT_EQ(sequence.name(), MyString("anim"));
    ASSERT_EQ(sequence._count, 3);
    // The files were created in the order c, a, b, so red, green, blue comes out here only when
    // the names are sorted. Creation order would put 0x0000CC at index 0.
    EXPECT_EQ(frameColour(sequence, 0), 0xAA0000u);
    EXPECT_EQ(frameColour(sequence, 1), 0x00BB00u);
    EXPECT_EQ(frameColour(sequence, 2), 0x0000CCu);
    EXPECT_EQ(sequence._rect.x, 0);
    EXPECT_EQ(sequence._rect.y, 0);
    EXPECT_EQ(sequence._rect.w, 4);
    EXPECT_EQ(sequence._rect.h, 2);
    EXPECT_EQ(sequence._alpha, 255);
    EXPECT_FALSE(sequence._finished);
    EXPECT_FALSE(sequence._loop);
    EXPECT_FALSE(sequence._colorKeyed);
}

TEST(AnimatedSequence, ColourKeyedFramesMakeMagentaTransparent)
{
    TempDir dir;
    const std::string path = dir.make_dir("keyed");
    // Magenta must come out as the word 0, which is fully transparent, while the other pixel keeps
    // its colour and gains a full alpha byte: 0x336699 becomes 0xFF336699.
    fixtures::writePng(path + "/0.png", 2, 1, {0xFF00FF, 0x336699});
    AnimatedSequence sequence(path.c_str(), 100, AnimatedSequence::COLOR_KEYED);
    EXPECT_TRUE(sequence._colorKeyed);
    EXPECT_EQ(pixelAt(sequence._frames->frame(0), 0, 0), 0u);
    EXPECT_EQ(pixelAt(sequence._frames->frame(0), 1, 0), 0xFF336699u);
}

TEST(AnimatedSequence, TracesCarryTheDirectoryName)
{
    TempDir dir;
    const std::string path = threeFrames(dir);
    // The sequence takes the caller's debug level when it enters.
    fixtures::StackSweeper caller;
    caller.set_debug_level(1);
    caller.enter("test", __FILE__, __LINE__);
    // Capturing brackets the construction alone, so the exact comparison below cannot pick up
    // anything printed while the caller enters or leaves.
    testing::internal::CaptureStdout();
    AnimatedSequence sequence(path.c_str(), 100, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    caller.leave(__FILE__, __LINE__);
    EXPECT_EQ(out, "anim(AnimatedSequence)::AnimatedSequence: 3 image files found\n"
                   "anim(AnimatedSequence)::AnimatedSequence: loading image \"a.png\"\n"
                   "anim(AnimatedSequence)::AnimatedSequence: loading image \"b.png\"\n"
                   "anim(AnimatedSequence)::AnimatedSequence: loading image \"c.png\"\n");
}

TEST(AnimatedSequence, DirectoryErrorsAreReported)
{
    TempDir dir;
    // A readable image, so the cause expected for it can only come from the path not being a
    // directory.
    fixtures::writeSolidPng(dir.file("file.png"), 1, 1, 0);
    dir.make_dir("empty");
    // This directory has an entry, but a sub-directory does not count as a frame, so it must give
    // the same message as the empty one.
    dir.make_dir("only-dirs");
    dir.make_dir("only-dirs/sub");
    // This directory is valid and its first file decodes, so the failure comes from 1.txt. Files
    // are not filtered by extension: the text file is tried as a frame, and the cause names
    // ImageFrame and the file instead of the sequence.
    const std::string bad = dir.make_dir("bad");
    fixtures::writeSolidPng(bad + "/0.png", 1, 1, 0);
    fixtures::writeTextFile(bad + "/1.txt", "text");
    const struct {
        std::string path;
        std::string location;
        std::string message;
    } cases[] = {
        {dir.file("missing"),
         "missing(AnimatedSequence)::AnimatedSequence: ", "\"" + (dir.file("missing")) + "\" is not a valid directory"},
        {dir.file("file.png"), "file.png(AnimatedSequence)::AnimatedSequence: ",
         "\"" + (dir.file("file.png")) + "\" is not a valid directory"},
        {dir.file("empty"),
         "empty(AnimatedSequence)::AnimatedSequence: ", "no image files found in \"" + (dir.file("empty")) + "\""},
        {dir.file("only-dirs"), "only-dirs(AnimatedSequence)::AnimatedSequence: ",
         "no image files found in \"" + (dir.file("only-dirs")) + "\""},
        {bad, "(ImageFrame)::load: ", "cannot load \"" + bad + "/1.txt\""},
    };
    for (const auto& c : cases)
        EXPECT_CAUSE(AnimatedSequence sequence(c.path.c_str(), 100, 0), c.location, c.message);
}

// The frames are decoded on helper threads first: a pipe among them must be
// found there, too, without opening it, or the tick building the sequence
// would wait for a writer for ever.
TEST(AnimatedSequence, PipeAmongTheFramesIsReportedWithoutOpeningIt)
{
    TempDir dir;
    const std::string frames = dir.make_dir("frames");
    // Number 3 is left out for the pipe. Its name sorts between frame-02.png and frame-04.png, so
    // there are readable frames on both sides of it.
    for (int f : {0, 1, 2, 4, 5})
        fixtures::writeSolidPng(frames + "/frame-0" + std::to_string(f) + ".png", 2, 2, 0x102030);
    StuckFifo fifo(frames + "/frame-03.png");
    EXPECT_CAUSE(AnimatedSequence sequence(frames.c_str(), 100, 0),
                 "(ImageFrame)::load: ", "cannot load \"" + fifo.path() + "\"");
    // The right message alone would not prove this: a decoder could have opened the pipe and still
    // ended with the same cause.
    EXPECT_FALSE(fifo.reader_waited()) << "a decoder opened the pipe and waited for a writer";
}

TEST(AnimatedSequence, JoinsNamesToTheCurrentDirectory)
{
    TempDir dir;
    threeFrames(dir);
    fixtures::InDirectory inAnim(dir.file("anim"));
    // The names found in "." must be joined to a relative directory before they can be opened. The
    // sequence's name stays "." and is not resolved to "anim".
    AnimatedSequence sequence(".", 100, 0);
    EXPECT_EQ(sequence._count, 3);
    EXPECT_EQ(sequence.name(), MyString("."));
}

struct StepCase {
    const char* name;
    bool loop;
    // Passed to advance() on each tick, in the same unit as the frame time of 100 that the test
    // gives the constructor.
    int elapsedPerTick;
    std::vector<int> indices;  // after each tick's advance
    // Ticks are counted from 1, which leaves 0 free to mean that the sequence does not finish.
    int finishedFromTick;      // 0: never
};

using case_rows::operator<<;

class AnimatedSequenceSteps : public testing::TestWithParam<StepCase> {};

TEST_P(AnimatedSequenceSteps, FollowTheFrameTime)
{
    const StepCase& c = GetParam();
    TempDir dir;
    // The string returned by threeFrames is destroyed at the end of this declaration, so the
    // pointer taken from it is valid only while the constructor runs.
    AnimatedSequence sequence(threeFrames(dir).c_str(), 100, c.loop ? AnimatedSequence::LOOP : 0);
    for (size_t tick = 1; tick <= c.indices.size(); ++tick) {
        sequence.advance(c.elapsedPerTick);
        EXPECT_EQ(sequence._index, c.indices[tick - 1]) << "tick " << tick;
        // The flag is checked on every tick, so finishing too early fails just as finishing too
        // late does, and once set it has to stay set.
        EXPECT_EQ(sequence._finished, c.finishedFromTick != 0 && static_cast<int>(tick) >= c.finishedFromTick)
            << "tick " << tick;
    }
}

// With a total elapsed time t, the expected step is (t - 1) / 100, so a frame gives way only once
// its time is exceeded. At 50 per tick, t = 100 still shows frame 0 and t = 150 shows frame 1.
// Without looping, step 3 or more stays at frame 2 and finishes: t = 350 on tick 7. Looping takes
// the step modulo 3: t = 1000 gives 9 and frame 0, t = 2000 gives 19 and frame 1.
const StepCase kSteps[] = {
    {"once_by_50", false, 50, {0, 0, 1, 1, 2, 2, 2, 2, 2}, 7},
    {"looping_by_50", true, 50, {0, 0, 1, 1, 2, 2, 0, 0, 1}, 0},
    {"once_by_1000", false, 1000, {2, 2}, 1},
    {"looping_by_1000", true, 1000, {0, 1, 2, 0}, 0},
    {"exactly_the_frame_time_waits", true, 100, {0, 1, 2, 0}, 0},
};

INSTANTIATE_TEST_SUITE_P(Steps, AnimatedSequenceSteps, testing::ValuesIn(kSteps), CaseName());

TEST(AnimatedSequence, DrawsTheCurrentFrameWithItsOpacity)
{
    TempDir dir;
    AnimatedSequence sequence(threeFrames(dir).c_str(), 100, 0);
    SurfaceHolder target(fixtures::windowLikeSurface(10, 10));
    SDL_FillRect(target, nullptr, 0x202020);
    // The 4 x 2 frame placed at 3, 4 covers x 3 to 6 and y 4 to 5. The checks below take its first
    // and last corner, then the pixels just right of it and just below it, which must keep the
    // background.
    sequence._rect.x = 3;
    sequence._rect.y = 4;
    sequence._index = 1;
    sequence._alpha = 0x180;  // only the low byte counts
    sequence.draw(target);
    EXPECT_EQ(pixelAt(target, 3, 4) & 0xFFFFFF,
              fixtures::layerBlend(0x202020, 0x00BB00, 0x80, sequence._frames->frame(1)));
    EXPECT_EQ(pixelAt(target, 6, 5) & 0xFFFFFF,
              fixtures::layerBlend(0x202020, 0x00BB00, 0x80, sequence._frames->frame(1)));
    EXPECT_EQ(pixelAt(target, 7, 5) & 0xFFFFFF, 0x202020u);
    EXPECT_EQ(pixelAt(target, 3, 6) & 0xFFFFFF, 0x202020u);
}

TEST(AnimatedSequence, ClippingIsWrittenBackIntoTheRectangle)
{
    TempDir dir;
    AnimatedSequence sequence(threeFrames(dir).c_str(), 100, 0);
    SurfaceHolder target(fixtures::windowLikeSurface(10, 10));
    // Of the 4 x 2 frame, one column falls off the left edge and one row off the bottom of the 10
    // x 10 target. Drawing leaves the visible part in _rect: x 0, width 3, height 1. Code that
    // draws again after clipping therefore starts from the changed rectangle.
    sequence._rect.x = -1;
    sequence._rect.y = 9;
    sequence.draw(target);
    EXPECT_EQ(sequence._rect.x, 0);
    EXPECT_EQ(sequence._rect.y, 9);
    EXPECT_EQ(sequence._rect.w, 3);
    EXPECT_EQ(sequence._rect.h, 1);
}

TEST(AnimatedSequenceDeath, BrokenInvariantsAreAssertions)
{
    TempDir dir;
    const std::string path = threeFrames(dir);
    // EXPECT_EXIT runs the statement in a child process, so the failed assertion ends that process
    // and the test goes on. The line number is matched by a pattern so that edits to the source do
    // not break the test.
    EXPECT_EXIT({ AnimatedSequence sequence(path.c_str(), 0, 0); }, testing::ExitedWithCode(1),
                "src/gfx/AnimatedSequence.cpp:[0-9]+: failed assertion `frameMs > 0`");
    EXPECT_EXIT(
        {
            AnimatedSequence sequence(path.c_str(), 100, 0);
            SDL_Surface* target = fixtures::windowLikeSurface(4, 4);
            sequence._index = 3;
            sequence.draw(target);
        },
        testing::ExitedWithCode(1), "src/sys/util/MyVector.h:[0-9]+: failed assertion `n < \\(int\\)size\\(\\)`");
}

}  // namespace

// The ways of keeping frames, and frames decoded ahead, change nothing that
// is drawn: every tick of every case draws what a plain sequence draws.
namespace {

// One way of building the sequence under test. The plain sequence it is compared with gets the
// same flags but neither the keeping nor the preloader.
struct Keeping {
    const char* name;
    unsigned flags;
    FrameKeeping keeping;
    bool ahead;
};

class AnimatedSequenceKeeping : public testing::TestWithParam<Keeping> {};

std::string fourFrames(const TempDir& dir)
{
    const std::string path = dir.make_dir("four");
    for (int k = 0; k < 4; ++k) {
        std::vector<Uint32> pixels(6 * 3, 0x102030);
        pixels[static_cast<size_t>(k)] = 0xF0F0F0;  // one moving light
        // Index 17 is the last pixel, x 5 and y 2. It is 0 in frames 0 and 2 and 0x400000 in
        // frames 1 and 3, so consecutive frames differ at both ends of the picture, also where the
        // loop wraps from 3 to 0.
        pixels[17] = 0x400000u * static_cast<Uint32>(k % 2);
        fixtures::writePng(path + "/" + std::to_string(k) + ".png", 6, 3, pixels);
    }
    return path;
}

// Frames planned and decoded ahead, as the shell has them for a screen.
void planAhead(Preloader& preloader, const std::string& path, FrameKeeping keeping)
{
    ScreenFiles files;
    files.sequences.push_back({path.c_str(), false, keeping});
    // The plan is handed over before the worker is started, so the worker has its files from the
    // beginning.
    preloader.plan(files);
    preloader.startWorker();
}

TEST_P(AnimatedSequenceKeeping, DrawsWhatAPlainSequenceDraws)
{
    const Keeping& c = GetParam();
    TempDir dir;
    const std::string path = fourFrames(dir);
    AnimatedSequence plain(path.c_str(), 100, c.flags);
    // Declared before the sequence that gets its address, so it is destroyed after that sequence.
    Preloader preloader;
    if (c.ahead)
        planAhead(preloader, path, c.keeping);
    // The preloader is passed even when nothing was planned, so the rows without "ahead" also
    // cover a sequence whose files the preloader does not know.
    AnimatedSequence sequence(path.c_str(), 100, c.flags, c.keeping, &preloader);
    // The targets are larger than the 6 x 3 frames, so the comparison also catches drawing outside
    // them. They are not cleared between ticks, so a wrong pixel can show up later as well.
    SurfaceHolder want(fixtures::windowLikeSurface(8, 5));
    SurfaceHolder got(fixtures::windowLikeSurface(8, 5));
    // Six ticks of 50 reach 300, still frame 2. The long seventh makes it 550: a loop then shows
    // step 5, frame 1, having passed over 3 and 0, while a sequence played once stops at frame 3.
    // The 20 ticks add up to 1200, three rounds of the four frames.
    for (int tick = 1; tick <= 20; ++tick) {
        plain.advance(tick == 7 ? 250 : 50);  // one long tick skips a frame
        sequence.advance(tick == 7 ? 250 : 50);
        plain._alpha = sequence._alpha = tick == 3 ? 0x80 : 255;
        plain.draw(want);
        sequence.draw(got);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(pixelAt(got, x, y), pixelAt(want, x, y)) << "tick " << tick << " at " << x << "," << y;
        if (c.keeping == FrameKeeping::freedAsShown) {
            // Casting to a reference throws when the store is of another type, so a sequence that
            // ignored the requested keeping fails here instead of skipping the checks.
            const auto& store = dynamic_cast<FramesFreedAsShown&>(*sequence._frames);
            int held = 0;
            for (int k = 0; k < 4; ++k) {
                // Frames behind the current index will not be drawn again and must have been
                // released, including those a long tick passed over without drawing.
                if (k < sequence._index) {
                    EXPECT_EQ(store._frames[k].data(), nullptr) << "frame " << k << " shown, tick " << tick;
                }
                held += store._frames[k].data() != nullptr;
            }
            // The limit on frames held at once applies only when the preloader supplies them.
            // Without it, only the release of the frames already passed is checked.
            if (c.ahead) {
                EXPECT_LE(held, static_cast<int>(Preloader::HELD_AHEAD)) << "tick " << tick;
            }
        }
    }
    EXPECT_EQ(sequence._rect.w, 6);
    EXPECT_EQ(sequence._rect.h, 3);
    EXPECT_TRUE(preloader.planDecoded()) << "what was decoded ahead was taken";
}

// freedAsShown is paired with flags 0 only, because the constructor asserts that a looping
// sequence does not use it.
const Keeping kKeepings[] = {
    {"freed_as_shown", 0, FrameKeeping::freedAsShown, false},
    {"freed_as_shown_ahead", 0, FrameKeeping::freedAsShown, true},
    {"held_ahead", 0, FrameKeeping::held, true},
    {"loop_of_changes", AnimatedSequence::LOOP, FrameKeeping::changes, false},
    {"loop_of_changes_ahead", AnimatedSequence::LOOP, FrameKeeping::changes, true},
    {"loop_held_ahead", AnimatedSequence::LOOP, FrameKeeping::held, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, AnimatedSequenceKeeping, testing::ValuesIn(kKeepings), CaseName());

// A frame of another size is drawn at the sequence's place like any other,
// over what the frame before left, and the loop goes on past it.
TEST(AnimatedSequence, FramesOfOtherSizesAreDrawnInALoopOfChanges)
{
    TempDir dir;
    const std::string path = dir.make_dir("sizes");
    fixtures::writeSolidPng(path + "/a.png", 4, 2, 0xAA0000);
    fixtures::writeSolidPng(path + "/b.png", 2, 2, 0x00BB00);
    fixtures::writeSolidPng(path + "/c.png", 4, 2, 0x0000CC);
    AnimatedSequence sequence(path.c_str(), 100, AnimatedSequence::LOOP, FrameKeeping::changes);
    SurfaceHolder target(fixtures::windowLikeSurface(4, 2));
    // Each row gives the colours expected at x 1 and x 3. Frame b is only two pixels wide, so
    // after it x 1 is green while x 3 still shows the red of frame a. The last two rows repeat
    // this after the wrap.
    const std::vector<std::vector<Uint32>> shown = {
        {0xAA0000, 0xAA0000}, {0x00BB00, 0xAA0000}, {0x0000CC, 0x0000CC}, {0xAA0000, 0xAA0000}, {0x00BB00, 0xAA0000}};
    for (size_t k = 0; k < shown.size(); ++k) {
        // Setting the index directly picks the frame without any timing: the five steps draw
        // frames 0, 1, 2, 0, 1.
        sequence._index = static_cast<int>(k % 3);
        sequence.draw(target);
        EXPECT_EQ(fixtures::rgbAt(target, 1, 1), shown[k][0]) << "step " << k;
        EXPECT_EQ(fixtures::rgbAt(target, 3, 1), shown[k][1]) << "step " << k;
    }
}

// An unreadable frame decoded ahead is reported as a sequence loading it
// here reports it: at construction, the first such frame in play order.
TEST(AnimatedSequence, UnreadableFrameAheadIsReportedAtConstruction)
{
    for (FrameKeeping keeping : {FrameKeeping::held, FrameKeeping::freedAsShown, FrameKeeping::changes}) {
        TempDir dir;
        const std::string path = fourFrames(dir);
        // Two of the four frames are overwritten with text. The cause must name 1.png even if the
        // worker comes across 3.png as well.
        fixtures::writeTextFile(path + "/1.png", "text");
        fixtures::writeTextFile(path + "/3.png", "text");
        Preloader preloader;
        planAhead(preloader, path, keeping);
        // Each keeping is used with flags it allows: freedAsShown must not loop, and changes is
        // tested as a loop.
        const unsigned flags = keeping == FrameKeeping::changes ? AnimatedSequence::LOOP : 0;
        EXPECT_CAUSE(AnimatedSequence sequence(path.c_str(), 100, flags, keeping, &preloader),
                     "(ImageFrame)::load: ", "cannot load \"" + path + "/1.png\"");
    }
}

// A loop comes back to frame 0 after the last one, and by then freedAsShown would have released
// it. The constructor refuses the combination before anything is drawn.
TEST(AnimatedSequenceDeath, LoopsDoNotFreeTheirFramesAsShown)
{
    TempDir dir;
    const std::string path = threeFrames(dir);
    EXPECT_EXIT({ AnimatedSequence sequence(path.c_str(), 100, AnimatedSequence::LOOP, FrameKeeping::freedAsShown); },
                testing::ExitedWithCode(1),
                "src/gfx/AnimatedSequence.cpp:[0-9]+: failed assertion `!_loop \\|\\| keeping != "
                "FrameKeeping::freedAsShown`");
}

}  // namespace
