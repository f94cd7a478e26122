// The generator program: the same bytes on every run, and its errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "DataFiles.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace assets;

namespace {

// Runs make-assets with the arguments; the child is waited for.
void runGenerator(ChildProcess*& child, const std::vector<std::string>& arguments)
{
    child = new ChildProcess([&arguments] {
        std::vector<char*> argv{const_cast<char*>("make-assets")};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QB_MAKE_ASSETS, argv.data());
        _exit(127);
    });
    // Generous: under the thread sanitizer on a small machine a run takes minutes.
    ASSERT_TRUE(child->wait(900000)) << "make-assets did not finish";
}

TEST(MakeAssets, WritesTheSameBytesOnEveryRun)
{
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        ChildProcess* child = nullptr;
        runGenerator(child, {dir->path()});
        const std::unique_ptr<ChildProcess> owned(child);
        ASSERT_TRUE(child->exited());
        ASSERT_EQ(0, child->exit_status()) << child->err();
        EXPECT_EQ("", child->err());
    }
    const std::vector<std::string> files = filesBelow(first.path());
    EXPECT_EQ(files, filesBelow(second.path()));
    EXPECT_GT(files.size(), 40u);
    for (const std::string& f : files)
        EXPECT_TRUE(read_file(first.file(f)) == read_file(second.file(f))) << f << " differs between runs";
}

TEST(MakeAssets, RefreshesAnAnimationDirectoryOfAnEarlierRun)
{
    // A frame left over from an earlier data set would play as an extra frame.
    TempDir dir;
    dir.make_dir("images");
    dir.make_dir("images/intro");
    dir.make_dir("images/intro/cap");
    dir.write_file("images/intro/cap/frame-99.png", "stale");
    ChildProcess* child = nullptr;
    runGenerator(child, {dir.path()});
    const std::unique_ptr<ChildProcess> owned(child);
    ASSERT_EQ(0, child->exit_status()) << child->err();
    for (const std::string& name : sortedNames(dir.file("images/intro/cap")))
        EXPECT_NE("frame-99.png", name);
}

TEST(MakeAssets, ReportsADirectoryThatCannotBeMade)
{
    TempDir dir;
    const std::string file = dir.write_file("plain", "not a directory");
    ChildProcess* child = nullptr;
    runGenerator(child, {file});
    const std::unique_ptr<ChildProcess> owned(child);
    ASSERT_TRUE(child->exited());
    EXPECT_EQ(1, child->exit_status());
    EXPECT_EQ("** Error: make-assets: cannot create \"" + file + "/images\": Not a directory\n", child->err());
}

// Desktops pick an icon by its folder name, so each file must be the size it
// claims; an icon that is not the picture of the art shows as a dark square.
TEST(MakeAssets, WritesTheIconInEveryHicolorSize)
{
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        ChildProcess* child = nullptr;
        runGenerator(child, {"--icons", dir->path()});
        const std::unique_ptr<ChildProcess> owned(child);
        ASSERT_TRUE(child->exited());
        ASSERT_EQ(0, child->exit_status()) << child->err();
    }
    const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    std::vector<std::string> expected;
    for (int side : sizes)
        expected.push_back("hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/quillbright.png");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected, filesBelow(first.path()));
    for (const std::string& f : expected) {
        EXPECT_TRUE(read_file(first.file(f)) == read_file(second.file(f))) << f << " differs between runs";
        const PngHeader header = readPngHeader(first.file(f));
        const int side = std::stoi(f.substr(f.find('/') + 1));
        EXPECT_TRUE(header.valid) << f;
        EXPECT_EQ(side, header.width) << f;
        EXPECT_EQ(side, header.height) << f;
        const Picture picture = loadPicture(first.file(f));
        ASSERT_EQ(side, picture.width) << f;
        // The vorkel's teal fur: some pixel well greener than it is red.
        bool teal = false;
        for (uint32_t pixel : picture.pixels)
            teal = teal || (int(pixel >> 8 & 0xff) > int(pixel >> 16 & 0xff) + 60);
        EXPECT_TRUE(teal) << f << " does not show the vorkel";
    }
}

TEST(MakeAssets, NeedsExactlyOneDirectory)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        ChildProcess* child = nullptr;
        runGenerator(child, arguments);
        const std::unique_ptr<ChildProcess> owned(child);
        ASSERT_TRUE(child->exited());
        EXPECT_EQ(2, child->exit_status());
        EXPECT_EQ("usage: make-assets DIR | make-assets --previews DOCS | make-assets --icons DIR\n", child->err());
    }
}

}  // namespace
