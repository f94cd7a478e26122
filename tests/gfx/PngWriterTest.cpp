// PngWriter: pixels survive the round trip through the image loader, the file
// is plain RGB without alpha and always the same bytes, and failures to write
// are reported by their exact text.
#include "gfx/PngWriter.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "gfx/ImageFixtures.h"
#include "support/RaisedCause.h"

namespace {

TEST(PngWriter, RgbBufferRoundTripsThroughTheLoader)
{
    TempDir dir;
    // 0x123456 and 0xFEDCBA have three different bytes each, so swapped colour channels would show
    // up as a mismatch.
    const std::vector<Uint32> pixels = {0x000000, 0xFFFFFF, 0xFF00FF, 0x440000, 0x123456, 0x00FF00, 0x0000FF, 0xFEDCBA};
    fixtures::writePng(dir.file("a.png"), 4, 2, pixels);
    fixtures::SurfaceHolder loaded(IMG_Load((dir.file("a.png")).c_str()));
    ASSERT_NE(loaded.surface, nullptr);
    ASSERT_EQ(loaded->w, 4);
    ASSERT_EQ(loaded->h, 2);
    // Pixels are stored row by row, four to a row: index 5 is x 1, y 1 and must read back as
    // 0x00FF00.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixels[i], fixtures::rgbAt(loaded, i % 4, i / 4)) << "pixel " << i;
}

TEST(PngWriter, SurfaceIsWrittenAsRgbWithoutAlpha)
{
    TempDir dir;
    // The masks put alpha in the top byte, so 0x80FFFFFF below is half-transparent white. It must
    // come back as full white, neither blended nor scaled by its alpha.
    fixtures::SurfaceHolder surface(
        SDL_CreateRGBSurface(SDL_SRCALPHA, 3, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    fixtures::setPixel(surface, 0, 0, 0x00FF00FF);  // transparent magenta keeps its colour
    fixtures::setPixel(surface, 1, 0, 0xFF440000);
    fixtures::setPixel(surface, 2, 0, 0x80FFFFFF);
    PngWriter().writeSurface(surface, (dir.file("s.png")).c_str());

    const std::string bytes = read_file(dir.file("s.png"));
    // The 8-byte signature and the 4-byte chunk length put the chunk name at offset 12. Width and
    // height fill 16 to 23, leaving the bit depth at 24 and the colour type at 25, so the file
    // must be longer than 26 bytes before these are indexed.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type RGB";

    fixtures::SurfaceHolder loaded(IMG_Load((dir.file("s.png")).c_str()));
    ASSERT_NE(loaded.surface, nullptr);
    EXPECT_EQ(loaded->format->Amask, 0u);
    EXPECT_EQ(fixtures::rgbAt(loaded, 0, 0), 0xFF00FFu);
    EXPECT_EQ(fixtures::rgbAt(loaded, 1, 0), 0x440000u);
    EXPECT_EQ(fixtures::rgbAt(loaded, 2, 0), 0xFFFFFFu);
}

TEST(PngWriter, SamePixelsGiveTheSameBytes)
{
    TempDir dir;
    std::vector<Uint32> pixels;
    // The product wraps at 32 bits and keeps its low 24: i = 1 gives 0x3779B1. The odd multiplier
    // makes all 3072 colours distinct, so the image compresses poorly and its stream is not
    // trivially short.
    for (Uint32 i = 0; i < 64 * 48; ++i)
        pixels.push_back(i * 2654435761u & 0xFFFFFF);
    fixtures::writePng(dir.file("one.png"), 64, 48, pixels);
    fixtures::writePng(dir.file("two.png"), 64, 48, pixels);
    const std::string bytes = read_file(dir.file("one.png"));
    EXPECT_EQ(bytes, read_file(dir.file("two.png")));
    // The whole stream in one IDAT chunk, for readers that inflate it in place.
    EXPECT_EQ(bytes.find("IDAT"), bytes.rfind("IDAT"));
}

TEST(PngWriter, FailuresToWriteAreReported)
{
    TempDir dir;
    const unsigned char rgb[3] = {1, 2, 3};
    PngWriter writer;
    const std::string missing = dir.file("no/such/dir/x.png");
    EXPECT_CAUSE(writer.writeRgb(1, 1, rgb, missing.c_str()),
                 "(PngWriter)::writeRgb: ", "cannot write \"" + missing + "\"");
    // A directory already holds this name, so it cannot be opened as a file for writing.
    dir.make_dir("taken");
    EXPECT_CAUSE(writer.writeRgb(1, 1, rgb, (dir.file("taken")).c_str()),
                 "(PngWriter)::writeRgb: ", "cannot write \"" + (dir.file("taken")) + "\"");
    // On Linux this device opens normally but refuses the data with a "no space" error, so the
    // failure appears only when bytes are written or flushed.
    EXPECT_CAUSE(writer.writeRgb(1, 1, rgb, "/dev/full"), "(PngWriter)::writeRgb: ", "cannot write \"/dev/full\"");
}

}  // namespace
