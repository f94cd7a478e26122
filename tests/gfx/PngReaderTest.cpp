// PngReader: plain RGB files decode exactly as the image loader reads them,
// whatever row filters they use; every other kind of file, and every damaged
// one, is declined (null) for the loader to handle.
#include "gfx/PngReader.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "gfx/ImageFixtures.h"
#include "support/CaseName.h"

namespace {

using fixtures::SurfaceHolder;

std::vector<unsigned char> noise(size_t count, unsigned seed)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Smooth ramps with some noise, so that the encoder's choice of
        // filters varies from row to row.
        bytes[i] = static_cast<unsigned char>((i / 7 % 200) + (seed >> 28));
    }
    return bytes;
}

// Writes with libpng directly: colour type, depth, interlacing, the filters
// the encoder may choose, and an optional tRNS chunk.
void writeWithLibpng(const std::string& path, int width, int height, int colourType, int depth, int interlace,
                     int filters, bool transparency, size_t idatBytes = 8192)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_buffer_size(png, idatBytes);
    png_set_IHDR(png, info, width, height, depth, colourType, interlace, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 2);
    png_color_16 key = {0, 1, 2, 3, 0};
    if (transparency)
        png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    const size_t rowBytes = size_t(width) * channels * (depth == 16 ? 2 : 1);
    const std::vector<unsigned char> pixels = noise(rowBytes * height, 7);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(const_cast<png_bytep>(pixels.data() + rowBytes * y));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct FilterCase {
    const char* name;
    int filters;
    size_t idatBytes;  // the encoder's IDAT chunk size
};

using case_rows::operator<<;

class PngReaderFilters : public testing::TestWithParam<FilterCase> {};

TEST_P(PngReaderFilters, DecodeAsTheLoaderReads)
{
    TempDir dir;
    const std::string path = dir.file("f.png");
    writeWithLibpng(path, 37, 23, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, GetParam().filters, false,
                    GetParam().idatBytes);
    PngScratch scratch;
    SurfaceHolder fast(readPlainRgbPng(path.c_str(), scratch));
    SurfaceHolder loaded(IMG_Load(path.c_str()));
    ASSERT_NE(fast.surface, nullptr);
    ASSERT_NE(loaded.surface, nullptr);
    EXPECT_EQ(fast->format->BitsPerPixel, 32);
    EXPECT_EQ(fast->format->Rmask, 0x00FF0000u);
    EXPECT_EQ(fast->format->Amask, 0u);
    ASSERT_EQ(fast->w, 37);
    ASSERT_EQ(fast->h, 23);
    int wrong = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            wrong += fixtures::pixelAt(fast, x, y) != fixtures::rgbAt(loaded, x, y);
    EXPECT_EQ(wrong, 0);
}

const FilterCase kFilters[] = {
    {"none", PNG_FILTER_NONE, 8192},
    {"sub", PNG_FILTER_SUB, 8192},
    {"up", PNG_FILTER_UP, 8192},
    {"average", PNG_FILTER_AVG, 8192},
    {"paeth", PNG_FILTER_PAETH, 8192},
    {"mixed", PNG_ALL_FILTERS, 8192},
    {"mixed_in_small_idat_chunks", PNG_ALL_FILTERS, 100},
};

INSTANTIATE_TEST_SUITE_P(Filters, PngReaderFilters, testing::ValuesIn(kFilters), CaseName());

TEST(PngReader, ReadsTheProgramsOwnFilesWithReusedScratch)
{
    TempDir dir;
    PngScratch scratch;
    fixtures::writeSolidPng(dir.file("big.png"), 64, 48, 0x123456);
    fixtures::writePng(dir.file("small.png"), 2, 1, {0xFF00FF, 0x010203});
    SurfaceHolder big(readPlainRgbPng(dir.file("big.png").c_str(), scratch));
    SurfaceHolder small(readPlainRgbPng(dir.file("small.png").c_str(), scratch));
    ASSERT_NE(big.surface, nullptr);
    ASSERT_NE(small.surface, nullptr);
    EXPECT_EQ(fixtures::pixelAt(big, 63, 47), 0x123456u);
    EXPECT_EQ(fixtures::pixelAt(small, 0, 0), 0xFF00FFu);
    EXPECT_EQ(fixtures::pixelAt(small, 1, 0), 0x010203u);
}

TEST(PngReader, OtherKindsOfPictureAreLeftToTheLoader)
{
    TempDir dir;
    const struct {
        const char* name;
        int colourType, depth, interlace;
        bool transparency;
    } kinds[] = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 1, PNG_INTERLACE_NONE, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE, false},
        {"interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7, false},
        {"keyed", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, true},
    };
    PngScratch scratch;
    for (const auto& kind : kinds) {
        const std::string path = dir.file(std::string(kind.name) + ".png");
        writeWithLibpng(path, 9, 5, kind.colourType, kind.depth, kind.interlace, PNG_ALL_FILTERS, kind.transparency);
        EXPECT_EQ(readPlainRgbPng(path.c_str(), scratch), nullptr) << kind.name;
        SurfaceHolder loaded(IMG_Load(path.c_str()));
        EXPECT_NE(loaded.surface, nullptr) << kind.name << ": the loader reads it";
    }
}

TEST(PngReader, DamagedFilesAreDeclined)
{
    TempDir dir;
    fixtures::writePng(dir.file("good.png"), 5, 4, std::vector<Uint32>(20, 0x808080));
    const std::string good = read_file(dir.file("good.png"));
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::vector<std::pair<std::string, std::string>> damaged;
    for (size_t length :
         {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), idat + 6, good.size() - 12, good.size() - 1})
        damaged.emplace_back("truncated at " + std::to_string(length), good.substr(0, length));
    std::string flipped = good;
    flipped[idat + 6] = static_cast<char>(flipped[idat + 6] ^ 0x40);
    damaged.emplace_back("bad checksum", flipped);
    // The good file with other sides in its header, the checksum made right.
    auto withSides = [&good](Uint32 width, Uint32 height) {
        std::string file = good;
        for (int i = 0; i < 4; ++i) {
            file[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            file[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        const Uint32 crc = static_cast<Uint32>(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17));
        for (int i = 0; i < 4; ++i)
            file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return file;
    };
    damaged.emplace_back("huge width", withSides(0x7F000005, 4));
    // Within the limit, but far more than the stream's few bytes can inflate to.
    damaged.emplace_back("largest sides for a tiny stream", withSides(8192, 8192));
    std::string longChunk = good;
    longChunk[idat - 4] = 0x7F;  // a chunk length past the end of the file
    damaged.emplace_back("chunk past the end", longChunk);
    damaged.emplace_back("not a picture", "text, not a picture");
    PngScratch scratch;
    for (const auto& file : damaged) {
        dir.write_file("bad.png", file.second);
        EXPECT_EQ(readPlainRgbPng(dir.file("bad.png").c_str(), scratch), nullptr) << file.first;
    }
    EXPECT_EQ(readPlainRgbPng(dir.file("missing.png").c_str(), scratch), nullptr);
    EXPECT_EQ(readPlainRgbPng(dir.path().c_str(), scratch), nullptr) << "a directory";
    SurfaceHolder stillGood(readPlainRgbPng(dir.file("good.png").c_str(), scratch));
    EXPECT_NE(stillGood.surface, nullptr);
}

}  // namespace
