// FrameDecoding when the system refuses threads: a factory that starts k
// threads and then throws as std::thread does. The work is done by the
// threads that started, or by the calling thread when none did, and every
// started thread is joined (a joinable thread left behind would end the
// process).
#include "gfx/FrameDecoding.h"

#include <gtest/gtest.h>

#include <system_error>

#include "gfx/ImageFixtures.h"
#include "support/CaseName.h"
#include "gfx/ThreadFactories.h"

namespace {

constexpr int FRAMES = 7;

Uint32 frameColour(int k)
{
    return 0x101010u * static_cast<Uint32>(k + 1);
}

// FRAMES solid 3 x 2 frames f0.png .. f6.png, frame k in frameColour(k).
std::vector<MyString> writeFrames(const TempDir& dir)
{
    const std::string path = dir.make_dir("frames");
    std::vector<MyString> files;
    for (int k = 0; k < FRAMES; ++k) {
        const std::string file = path + "/f" + std::to_string(k) + ".png";
        fixtures::writeSolidPng(file, 3, 2, frameColour(k));
        files.push_back(file.c_str());
    }
    return files;
}

struct RefusedThreads {
    const char* name;
    size_t allowed;
};

class ThreadsRefused : public testing::TestWithParam<RefusedThreads> {};

TEST_P(ThreadsRefused, EveryFrameIsStillDecodedInOrder)
{
    TempDir dir;
    const std::vector<MyString> files = writeFrames(dir);
    FailingFactory failing{GetParam().allowed};
    const std::vector<SurfacePtr> surfaces = decodeFrameFiles(files, false, 0, failing.factory());
    ASSERT_EQ(surfaces.size(), files.size());
    for (int k = 0; k < FRAMES; ++k) {
        ASSERT_NE(surfaces[static_cast<size_t>(k)], nullptr) << "frame " << k;
        EXPECT_EQ(fixtures::rgbAt(surfaces[static_cast<size_t>(k)].get(), 2, 1), frameColour(k)) << "frame " << k;
    }
}

const RefusedThreads kRefused[] = {
    {"no_thread", 0},
    {"one_thread", 1},
    {"three_threads", 3},
};

INSTANTIATE_TEST_SUITE_P(Factory, ThreadsRefused, testing::ValuesIn(kRefused), CaseName());

TEST(FrameDecoding, UnreadableFilesGiveNull)
{
    TempDir dir;
    std::vector<MyString> files = writeFrames(dir);
    fixtures::writeTextFile(dir.file("frames/text.png"), "not a picture");
    files.insert(files.begin() + 2, dir.file("frames/text.png").c_str());
    files.push_back(dir.file("frames/missing.png").c_str());
    const std::vector<SurfacePtr> surfaces = decodeFrameFiles(files, false, 0);
    EXPECT_EQ(surfaces[2], nullptr);
    EXPECT_EQ(surfaces.back(), nullptr);
}

}  // namespace
