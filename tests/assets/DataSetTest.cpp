// The generated data set against what the program's loaders and screens rely
// on: the marker the data search looks for, the font sheet's cells and exact
// colours, the title's keyed black, the animation directories' frame files,
// sizes and loops.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "DataDirectory.h"
#include "DataFiles.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

using namespace assets;

namespace {

const char* const kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?0123456789:.";
const int kWindowWidth = 704;
const int kWindowHeight = 480;

bool dark(uint32_t rgb)
{
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return 299 * r + 587 * g + 114 * b <= 80 * 1000;
}

// Without it the program takes the directory for another program's folder.
TEST(DataSet, MarkedWithTheFormatTheProgramReads)
{
    EXPECT_EQ(std::string(DataDirectory::MARKER_TEXT) + "\n", read_file(dataDir() + "/" + DataDirectory::MARKER));
}

TEST(FontSheet, FortyCellsInExactBlackOnExactMagenta)
{
    const std::string path = dataDir() + "/images/fonts.png";
    const PngHeader header = readPngHeader(path);
    ASSERT_TRUE(header.valid) << path;
    EXPECT_EQ(8, header.bitDepth);
    EXPECT_EQ(2, header.colourType) << "RGB without alpha";
    EXPECT_EQ(0, header.width % 32);
    EXPECT_EQ(0, header.height % 32);
    EXPECT_EQ(40, (header.width / 32) * (header.height / 32));

    const Picture sheet = loadPicture(path);
    ASSERT_EQ(header.width, sheet.width);
    std::set<uint32_t> colours(sheet.pixels.begin(), sheet.pixels.end());
    EXPECT_EQ((std::set<uint32_t>{0x000000, 0xFF00FF}), colours);
}

TEST(FontSheet, EveryCellHoldsItsOwnGlyphInsideAMargin)
{
    const Picture sheet = loadPicture(dataDir() + "/images/fonts.png");
    ASSERT_EQ(40, (sheet.width / 32) * (sheet.height / 32));
    const int columns = sheet.width / 32;
    std::vector<std::vector<bool>> cells;
    std::vector<int> ink;
    for (int i = 0; i < 40; ++i) {
        const char c = kCharacters[i];
        const int x0 = (i % columns) * 32, y0 = (i / columns) * 32;
        std::vector<bool> cell;
        int count = 0, top = 32, bottom = -1;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool on = sheet.at(x0 + x, y0 + y) == 0;
                cell.push_back(on);
                if (!on)
                    continue;
                ++count;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                // Glyphs drawn side by side 32 pixels apart must not touch.
                EXPECT_TRUE(x > 0 && y > 0 && x < 31 && y < 31) << c << " touches its cell's edge at " << x << "," << y;
            }
        }
        EXPECT_GT(count, 0) << c;
        if (std::strchr(":.!?", c) == nullptr) {
            // Letters and digits fill the cell's height: a legible face, not a tiny one.
            EXPECT_GE(bottom - top + 1, 24) << c;
        }
        cells.push_back(cell);
        ink.push_back(count);
    }
    for (int i = 0; i < 40; ++i)
        for (int j = i + 1; j < 40; ++j)
            EXPECT_NE(cells[i], cells[j]) << kCharacters[i] << " and " << kCharacters[j] << " share a glyph";
    // In reading order the full stop comes last: the smallest glyph of all.
    for (int i = 0; i < 39; ++i)
        EXPECT_GT(ink[i], ink[39]) << kCharacters[i];
}

TEST(Title, FullWindowRgb)
{
    const PngHeader header = readPngHeader(dataDir() + "/images/intro/title.png");
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(kWindowWidth, header.width);
    EXPECT_EQ(kWindowHeight, header.height);
    EXPECT_EQ(8, header.bitDepth);
    EXPECT_EQ(2, header.colourType);
}

// The program makes exact black transparent: the stars show there. The logo
// must cover a good part of the window, leave the edges to the sky, and never
// be exactly black itself: every black region enclosed by the logo (a letter's
// counter) is bounded by the logo's dark outline, never by its bright colours,
// which would mean a hole punched into it.
TEST(Title, ExactBlackOnlyWhereTheSkyShowsThrough)
{
    const Picture title = loadPicture(dataDir() + "/images/intro/title.png");
    ASSERT_EQ(kWindowWidth, title.width);
    ASSERT_EQ(kWindowHeight, title.height);
    size_t covered = 0;
    for (uint32_t p : title.pixels)
        covered += p != 0;
    EXPECT_GT(covered, title.pixels.size() * 15 / 100);
    EXPECT_LT(covered, title.pixels.size() * 70 / 100);
    for (int x = 0; x < title.width; ++x) {
        EXPECT_EQ(0u, title.at(x, 0)) << x;
        EXPECT_EQ(0u, title.at(x, title.height - 1)) << x;
    }

    // Label the black regions; those touching the border are open sky.
    const int w = title.width, h = title.height;
    std::vector<int> region(title.pixels.size(), -1);
    int regions = 0;
    for (int start = 0; start < w * h; ++start) {
        if (title.pixels[size_t(start)] != 0 || region[size_t(start)] >= 0)
            continue;
        std::vector<int> stack{start};
        region[size_t(start)] = regions;
        bool open = false;
        std::vector<int> rim;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            open = open || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                    continue;
                const int k = n[1] * w + n[0];
                if (title.pixels[size_t(k)] != 0) {
                    rim.push_back(k);
                } else if (region[size_t(k)] < 0) {
                    region[size_t(k)] = regions;
                    stack.push_back(k);
                }
            }
        }
        if (!open) {
            for (int k : rim)
                EXPECT_TRUE(dark(title.pixels[size_t(k)]))
                    << "enclosed black next to a bright pixel at " << k % w << "," << k / w;
        }
        ++regions;
    }
}

struct AnimationCase {
    const char* name;
    const char* directory;
    int minimumFrames;
    // Full-window frames drawn at 0, 0, or items centred here (window pixels).
    bool fullWindow;
    int centreX, centreY;
};

using case_rows::operator<<;

class Animation : public testing::TestWithParam<AnimationCase> {
protected:
    std::string directory() const { return dataDir() + "/" + GetParam().directory; }

    std::vector<Picture> frames() const
    {
        std::vector<Picture> all;
        for (const std::string& name : sortedNames(directory()))
            all.push_back(loadPicture(directory() + "/" + name));
        return all;
    }
};

TEST_P(Animation, FramesNamedInPlayOrderAllRgbOfOneSize)
{
    const AnimationCase& c = GetParam();
    const std::vector<std::string> names = sortedNames(directory());
    ASSERT_GE(int(names.size()), c.minimumFrames);
    int width = 0, height = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "frame-%02d.png", int(k));
        EXPECT_EQ(expected, names[k]);
        const PngHeader header = readPngHeader(directory() + "/" + names[k]);
        ASSERT_TRUE(header.valid) << names[k];
        EXPECT_EQ(8, header.bitDepth) << names[k];
        EXPECT_EQ(2, header.colourType) << names[k] << ": RGB without alpha";
        if (k == 0) {
            width = header.width;
            height = header.height;
        }
        EXPECT_EQ(width, header.width) << names[k];
        EXPECT_EQ(height, header.height) << names[k];
    }
    if (c.fullWindow) {
        EXPECT_EQ(kWindowWidth, width);
        EXPECT_EQ(kWindowHeight, height);
    } else {
        // Placed by its centre, the item lies wholly inside the window and is
        // big enough to be seen.
        const int x = c.centreX - width / 2, y = c.centreY - height / 2;
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + width, kWindowWidth);
        EXPECT_LE(y + height, kWindowHeight);
        EXPECT_GE(std::min(width, height), 100);
    }
}

TEST_P(Animation, EveryFrameMovesOnFromTheLast)
{
    const std::vector<Picture> all = frames();
    ASSERT_GE(all.size(), 2u);
    for (size_t k = 1; k < all.size(); ++k) {
        ASSERT_EQ(all[0].pixels.size(), all[k].pixels.size()) << k;
        EXPECT_GT(meanDifference(all[k - 1], all[k]), 0.0) << "frame " << k << " repeats frame " << k - 1;
    }
}

const AnimationCase kAnimations[] = {
    {"stars_transition", "images/intro/stars/transition", 8, true, 0, 0},
    {"stars_permanent", "images/intro/stars/permanent", 8, true, 0, 0},
    {"shoe", "images/intro/shoe", 4, false, 563, 336},
    {"vorkel", "images/intro/vorkel", 4, false, 140, 240},
    {"hands", "images/intro/hands", 4, false, 352, 240},
    {"cap", "images/intro/cap", 4, false, 352, 144},
};

INSTANTIATE_TEST_SUITE_P(DataSet, Animation, testing::ValuesIn(kAnimations), CaseName());

// The looping stars wrap from their last frame to their first, and the
// transition hands over to the loop's first frame, with no bigger jump than
// one step of the loop itself.
TEST(Stars, LoopAndTransitionJoinWithoutAJump)
{
    std::vector<Picture> loop;
    const std::string permanent = dataDir() + "/images/intro/stars/permanent";
    for (const std::string& name : sortedNames(permanent))
        loop.push_back(loadPicture(permanent + "/" + name));
    ASSERT_GE(loop.size(), 8u);
    double largestStep = 0;
    for (size_t k = 1; k < loop.size(); ++k)
        largestStep = std::max(largestStep, meanDifference(loop[k - 1], loop[k]));
    EXPECT_LE(meanDifference(loop.back(), loop.front()), largestStep * 1.25);

    const std::string transition = dataDir() + "/images/intro/stars/transition";
    const std::vector<std::string> names = sortedNames(transition);
    ASSERT_FALSE(names.empty());
    const Picture last = loadPicture(transition + "/" + names.back());
    ASSERT_EQ(loop.front().pixels.size(), last.pixels.size());
    EXPECT_LE(meanDifference(last, loop.front()), largestStep * 1.25);
}

}  // namespace
