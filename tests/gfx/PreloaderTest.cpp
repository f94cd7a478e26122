// Preloader: planned files decoded by a worker, by steps from outside, or by
// the taking thread when no worker can be started; what is taken matches
// what was planned; the worker stops and is joined in every phase.
#include "gfx/Preloader.h"

#include <gtest/gtest.h>

#include "gfx/ImageFixtures.h"
#include "support/CaseName.h"
#include "support/StuckFifo.h"
#include "gfx/ThreadFactories.h"

namespace {

constexpr int kFrames = 7;

Uint32 frameColour(int k)
{
    return 0x101010u * static_cast<Uint32>(k + 1);
}

// kFrames solid 3 x 2 frames f0.png .. f6.png in dir/frames, frame k in
// frameColour(k), and a 2 x 1 picture dir/picture.png.
struct Files {
    explicit Files(const TempDir& dir)
        : directory(dir.make_dir("frames").c_str()), picture(dir.file("picture.png").c_str())
    {
        for (int k = 0; k < kFrames; ++k) {
            const std::string file = std::string(directory.c_str()) + "/f" + std::to_string(k) + ".png";
            fixtures::writeSolidPng(file, 3, 2, frameColour(k));
            files.push_back(file.c_str());
        }
        fixtures::writePng(picture.c_str(), 2, 1, {0x000000, 0x123456});
    }

    ScreenFiles plan(FrameKeeping keeping = FrameKeeping::held) const
    {
        return {{{directory, false, keeping}}, {{picture, true, 0}}};
    }

    MyString directory;
    MyString picture;
    std::vector<MyString> files;
};

void expectFrames(FrameStore* store)
{
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->count(), kFrames);
    for (int k = 0; k < kFrames; ++k)
        EXPECT_EQ(fixtures::rgbAt(store->frame(k), 0, 0), frameColour(k)) << "frame " << k;
}

void expectPicture(const SurfacePtr& picture)
{
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(fixtures::pixelAt(picture.get(), 0, 0), 0u) << "keyed: black is transparent";
    EXPECT_EQ(fixtures::pixelAt(picture.get(), 1, 0), 0xFF123456u);
}

struct RefusedThreads {
    const char* name;
    size_t allowed;
};

using case_rows::operator<<;

class PreloaderThreads : public testing::TestWithParam<RefusedThreads> {};

TEST_P(PreloaderThreads, EverythingIsTakenWhetherAWorkerRunsOrNot)
{
    TempDir dir;
    const Files files(dir);
    for (FrameKeeping keeping : {FrameKeeping::held, FrameKeeping::freedAsShown, FrameKeeping::changes}) {
        Preloader preloader;
        preloader.plan(files.plan(keeping));
        FailingFactory failing{GetParam().allowed};
        EXPECT_EQ(preloader.startWorker(failing.factory()), GetParam().allowed > 0);
        const std::unique_ptr<FrameStore> store = preloader.takeSequence(files.directory, false, keeping, files.files);
        expectFrames(store.get());
        expectPicture(preloader.takePicture(files.picture, true, 0));
        EXPECT_TRUE(preloader.planDecoded());
    }
}

INSTANTIATE_TEST_SUITE_P(Factory, PreloaderThreads,
                         testing::Values(RefusedThreads{"no_thread", 0}, RefusedThreads{"a_worker", 1}), CaseName());

// A shell without threads steps itself: each step reads what nextPath names,
// the directory first, then its files in play order, then the picture.
TEST(Preloader, StepsFromOutsideFollowNextPath)
{
    TempDir dir;
    const Files files(dir);
    Preloader preloader;
    preloader.plan(files.plan());
    std::vector<MyString> expected = {files.directory};
    expected.insert(expected.end(), files.files.begin(), files.files.end());
    expected.push_back(files.picture);
    for (const MyString& path : expected) {
        EXPECT_FALSE(preloader.planDecoded());
        EXPECT_EQ(preloader.nextPath(), path);
        EXPECT_TRUE(preloader.step());
    }
    EXPECT_TRUE(preloader.planDecoded());
    EXPECT_EQ(preloader.nextPath(), MyString());
    EXPECT_FALSE(preloader.step());
    expectFrames(preloader.takeSequence(files.directory, false, FrameKeeping::held, files.files).get());
    expectPicture(preloader.takePicture(files.picture, true, 0));
}

TEST(Preloader, OnlyWhatWasPlannedSoIsTaken)
{
    TempDir dir;
    const Files files(dir);
    Preloader preloader;
    preloader.plan(files.plan());
    while (preloader.step()) {
    }
    const std::vector<MyString> fewer(files.files.begin(), files.files.end() - 1);
    EXPECT_EQ(preloader.takeSequence(files.directory, true, FrameKeeping::held, files.files), nullptr) << "keyed";
    EXPECT_EQ(preloader.takeSequence(files.directory, false, FrameKeeping::changes, files.files), nullptr)
        << "kept otherwise";
    EXPECT_EQ(preloader.takePicture(files.picture, true, 0xFFFFFF), nullptr) << "another key";
    EXPECT_EQ(preloader.takePicture(files.picture, false, 0), nullptr) << "not keyed";
    EXPECT_EQ(preloader.takeSequence(dir.file("other").c_str(), false, FrameKeeping::held, files.files), nullptr);
    // The files have changed since they were planned: not taken, and given up.
    EXPECT_EQ(preloader.takeSequence(files.directory, false, FrameKeeping::held, fewer), nullptr);
    EXPECT_EQ(preloader.takeSequence(files.directory, false, FrameKeeping::held, files.files), nullptr);
    expectPicture(preloader.takePicture(files.picture, true, 0));
    EXPECT_EQ(preloader.takePicture(files.picture, true, 0), nullptr) << "taken once";
}

// A file that cannot be read gives nothing: the screen then reads it itself
// and reports it. A pipe is not opened (it would wait for a writer).
TEST(Preloader, UnreadableFilesGiveNothing)
{
    for (FrameKeeping keeping : {FrameKeeping::held, FrameKeeping::changes}) {
        TempDir dir;
        const Files files(dir);
        fixtures::writeTextFile(files.files[3].c_str(), "text");
        std::remove(files.picture.c_str());
        StuckFifo fifo(files.picture.c_str());
        Preloader preloader;
        preloader.plan(files.plan(keeping));
        preloader.startWorker();
        EXPECT_EQ(preloader.takeSequence(files.directory, false, keeping, files.files), nullptr);
        EXPECT_EQ(preloader.takePicture(files.picture, true, 0), nullptr);
        EXPECT_FALSE(fifo.reader_waited());
    }
}

// A sequence freed as shown has every frame decoded once before it is taken
// (an unreadable one would be reported then) but only the first few kept;
// once it plays, each further frame is decoded again as it comes within
// reach of the one shown, before anything planned later.
TEST(Preloader, FramesFreedAsShownAreDecodedAgainAsTheyComeUp)
{
    TempDir dir, later;
    const Files files(dir), next(later);
    Preloader preloader;
    preloader.plan(files.plan(FrameKeeping::freedAsShown));
    while (!preloader.planDecoded())
        preloader.step();
    std::unique_ptr<FrameStore> store = preloader.takeSequence(files.directory, false, FrameKeeping::freedAsShown,
                                                               files.files);
    ASSERT_NE(store, nullptr);
    preloader.plan(next.plan());
    EXPECT_EQ(preloader.nextPath(), next.directory) << "nothing comes up while frame 0 is shown";
    const size_t held = Preloader::HELD_AHEAD;
    for (size_t k = 0; k < kFrames; ++k) {
        EXPECT_EQ(fixtures::rgbAt(store->frame(static_cast<int>(k)), 0, 0), frameColour(static_cast<int>(k)))
            << "frame " << k;
        store->release(static_cast<int>(k));
        // Taking frame k decoded it (no worker runs): the next one within
        // reach of it comes up first.
        const size_t coming = std::max(held, k + 1);
        const MyString expected = coming < std::min<size_t>(kFrames, k + held) ? files.files[coming] : next.directory;
        EXPECT_EQ(preloader.nextPath(), expected) << "frame " << k << " shown";
    }
    EXPECT_EQ(preloader.nextPath(), next.directory);
    store.reset();
    while (preloader.step()) {
    }
    expectFrames(preloader.takeSequence(next.directory, false, FrameKeeping::held, next.files).get());
}

// The worker waits for work between plans: a screen's files planned long
// after the first ones are decoded too.
TEST(Preloader, LaterPlansAreDecodedByTheSameWorker)
{
    TempDir first, second;
    const Files one(first), two(second);
    Preloader preloader;
    preloader.startWorker();
    preloader.plan(one.plan());
    expectFrames(preloader.takeSequence(one.directory, false, FrameKeeping::held, one.files).get());
    preloader.plan(two.plan(FrameKeeping::changes));
    expectFrames(preloader.takeSequence(two.directory, false, FrameKeeping::changes, two.files).get());
}

// Stopped while it waits for work, while it decodes, once all is done, or
// never started: the worker is joined, and what was not taken is freed (the
// sanitizer builds see a leak or a late access otherwise).
TEST(Preloader, StopsAndJoinsInEveryPhase)
{
    TempDir dir;
    const Files files(dir);
    enum Phase { notStarted, waitingForWork, decoding, done, playing };
    for (Phase phase : {notStarted, waitingForWork, decoding, done, playing}) {
        for (int round = 0; round < 10; ++round) {
            Preloader preloader;
            const FrameKeeping keeping = phase == playing ? FrameKeeping::freedAsShown
                                         : round % 2 == 0 ? FrameKeeping::held
                                                          : FrameKeeping::changes;
            if (phase != waitingForWork)
                preloader.plan(files.plan(keeping));
            if (phase != notStarted) {
                EXPECT_TRUE(preloader.startWorker());
            }
            if (phase == decoding) {
                while (preloader.nextPath() == files.directory)
                    std::this_thread::yield();
            }
            if (phase == done) {
                while (!preloader.planDecoded())
                    std::this_thread::yield();
            }
            if (phase == playing) {
                // The sequence goes while the worker decodes its coming frames.
                std::unique_ptr<FrameStore> store = preloader.takeSequence(files.directory, false,
                                                                           FrameKeeping::freedAsShown, files.files);
                ASSERT_NE(store, nullptr);
                store->frame(0);
                store->release(round % 3 + 1);
            }
            EXPECT_TRUE(preloader.stopWorker(10000)) << "phase " << phase;
        }
    }
}

}  // namespace
