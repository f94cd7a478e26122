// PngReader: plain RGB files decode exactly as the image loader reads them,
// whatever row filters they use, and the fast reader declines every other
// kind of file for the loader to handle. The full reader gives every kind of
// file the surface the loader makes of it (format, palette, colour key and
// pixels), plain RGB files as the fast reader does. Both decline every
// damaged file.
#include "gfx/PngReader.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "gfx/ImageFixtures.h"
#include "support/CaseName.h"

namespace {

using fixtures::SurfaceHolder;

std::vector<unsigned char> noise(size_t count, unsigned seed)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // The arithmetic is unsigned and wraps, so a given seed yields the same bytes on each run.
        // The top four bits add 0..15 to a ramp of at most 199, so the sum is at most 214 and fits
        // a byte.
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
    // A fatal assertion returns from the function it stands in, which must therefore return void;
    // the calling test itself goes on.
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // libpng writes a new IDAT chunk each time this buffer is full, so a small size spreads one
    // compressed stream over many chunks.
    png_set_compression_buffer_size(png, idatBytes);
    png_set_IHDR(png, info, width, height, depth, colourType, interlace, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // With several filter bits set, libpng picks a filter for each row; with one bit, the rows use
    // that filter.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 2);
    // The first field is a palette index and the last is grey, so for an RGB picture the
    // transparent colour is red 1, green 2, blue 3.
    png_color_16 key = {0, 1, 2, 3, 0};
    if (transparency)
        png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    // For depths below 8 this allows a whole byte per pixel, more than the packed row takes: nine
    // 1-bit pixels get 9 bytes, of which libpng reads 2. Depth 16 needs two bytes per sample.
    const size_t rowBytes = size_t(width) * channels * (depth == 16 ? 2 : 1);
    const std::vector<unsigned char> pixels = noise(rowBytes * height, 7);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(const_cast<png_bytep>(pixels.data() + rowBytes * y));
    // Writes the whole picture from full rows; for an interlaced file libpng splits them into the
    // passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct FilterCase {
    const char* name;
    int filters;
    // A small value makes the reader carry its inflate state across chunk borders, which can fall
    // in the middle of a row.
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
    // The loader's surface is the standard both readers are measured against; the pixels that went
    // into the file are not consulted.
    SurfaceHolder fast(readPlainRgbPng(path.c_str(), scratch));
    SurfaceHolder loaded(IMG_Load(path.c_str()));
    ASSERT_NE(fast.surface, nullptr);
    ASSERT_NE(loaded.surface, nullptr);
    EXPECT_EQ(fast->format->BitsPerPixel, 32);
    EXPECT_EQ(fast->format->Rmask, 0x00FF0000u);
    EXPECT_EQ(fast->format->Amask, 0u);
    ASSERT_EQ(fast->w, 37);
    ASSERT_EQ(fast->h, 23);
    // Differences are counted, so a broken decoder gives one failure and not up to 851, one for
    // each of the 37 x 23 pixels. The fast reader's whole word is compared, so its unused top byte
    // must be 0; rgbAt copes with whatever pixel size the loader chose.
    int wrong = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            wrong += fixtures::pixelAt(fast, x, y) != fixtures::rgbAt(loaded, x, y);
    EXPECT_EQ(wrong, 0);
    SurfaceHolder full(readPng(path.c_str(), scratch));
    ASSERT_NE(full.surface, nullptr);
    EXPECT_EQ(full->format->BitsPerPixel, 32);
    EXPECT_EQ(full->format->Rmask, 0x00FF0000u);
    // Four-byte pixels leave no padding at the end of a row (37 * 4 = 148 bytes), so the whole
    // block can be compared at once.
    EXPECT_EQ(std::memcmp(full->pixels, fast->pixels, size_t(fast->pitch) * 23), 0) << "the full reader's pixels";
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
    // The larger picture goes first, so what it leaves in the scratch would show up in the smaller
    // one. Its own pixels are checked only after the second read, which also proves that the
    // surface does not live in the scratch.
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
    // The last three kinds each change one property of a plain 8-bit RGB picture: the depth, the
    // interlacing or the transparent colour.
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
        // Shows that the fast reader declined a sound file because of its kind and not because the
        // fixture was broken.
        SurfaceHolder loaded(IMG_Load(path.c_str()));
        EXPECT_NE(loaded.surface, nullptr) << kind.name << ": the loader reads it";
    }
}

// How a fixture of the kinds below carries transparency.
enum class Transparency {
    none,
    key,             // grey or RGB: the first pixel's samples
    one_index,       // palette: entry 1 fully transparent, the others (listed or not) opaque
    opaque_entries,  // palette: every listed entry opaque
    two_indices,     // palette: entries 0 and 1 fully transparent
    translucent,     // palette: partly transparent entries
};

// One row describes one file; writeKind turns it into a PNG, and the test compares the full
// reader's surface with the loader's.
struct KindCase {
    const char* name;
    int colourType;
    int depth;
    int interlace;
    int width;
    int height;
    int paletteEntries;  // the palette of an indexed file, a suggested one for RGB; 0 for none
    Transparency transparency;
};

// Writes a picture of the case's kind with libpng; the samples are noise
// over their whole range, palette indices over the palette.
void writeKind(const std::string& path, const KindCase& kind)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, kind.width, kind.height, kind.depth, kind.colourType, kind.interlace,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> palette;
    // The components wrap at 256: entry 7 has red 40 * 7 + 3 = 283, stored as 27.
    for (int i = 0; i < kind.paletteEntries; ++i)
        palette.push_back(
            {static_cast<png_byte>(40 * i + 3), static_cast<png_byte>(255 - 9 * i), static_cast<png_byte>(i * i)});
    if (kind.paletteEntries > 0)
        png_set_PLTE(png, info, palette.data(), kind.paletteEntries);

    // libpng derives the channel count from the header, so this has to come after png_set_IHDR.
    const int channels = png_get_channels(png, info);
    // Keeps indices inside the palette even when the depth could hold more: nine entries at depth
    // 4 give 0..8, not 0..15. For the other types the full range is used, such as 0..3 at depth 2.
    const unsigned maxSample = kind.colourType == PNG_COLOR_TYPE_PALETTE ? unsigned(kind.paletteEntries - 1)
                                                                         : (1u << kind.depth) - 1;
    std::vector<unsigned> samples(size_t(kind.width) * kind.height * channels);
    unsigned seed = 99;
    for (unsigned& sample : samples) {
        seed = seed * 1103515245u + 12345u;
        // The low eight bits are dropped because in such a generator they repeat after few steps.
        // The 24 bits left still cover a 16-bit sample.
        sample = (seed >> 8) % (maxSample + 1);
    }
    png_color_16 key = {};
    // The key is the first pixel's own value, so at least one pixel of the picture matches it.
    key.gray = static_cast<png_uint_16>(samples[0]);
    if (channels >= 3) {
        key.red = static_cast<png_uint_16>(samples[0]);
        key.green = static_cast<png_uint_16>(samples[1]);
        key.blue = static_cast<png_uint_16>(samples[2]);
    }
    // Palette alphas start at entry 0, and entries past the end of the list count as opaque. With
    // nine entries, {255, 0, 255} makes only entry 1 transparent and leaves 3..8 unlisted.
    std::vector<png_byte> alphas;
    switch (kind.transparency) {
    case Transparency::none: break;
    case Transparency::key: png_set_tRNS(png, info, nullptr, 0, &key); break;
    case Transparency::one_index: alphas = {255, 0, 255}; break;
    case Transparency::opaque_entries: alphas = {255, 255}; break;
    case Transparency::two_indices: alphas = {0, 0, 255}; break;
    case Transparency::translucent: alphas = {255, 0, 128, 40}; break;
    }
    // Palette transparency is a list of alphas with a count; the grey or RGB form above passes a
    // key colour instead.
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    // Writes the chunks that precede the image data, so the palette and the transparency have to
    // be set by now.
    png_write_info(png, info);

    // Rows are rounded up to whole bytes: 13 pixels of 2 bits are 26 bits and take 4 bytes.
    const size_t rowBytes = (size_t(kind.width) * channels * kind.depth + 7) / 8;
    // The bytes must start at zero, because narrow samples are combined into them with OR, and the
    // spare bits at a row's end then stay zero.
    std::vector<png_byte> pixels(rowBytes * kind.height, 0);
    for (size_t n = 0; n < samples.size(); ++n) {
        // Sample n belongs to row n / (width * channels), and each row starts on a byte of its
        // own.
        png_byte* row = pixels.data() + (n / (size_t(kind.width) * channels)) * rowBytes;
        const size_t inRow = n % (size_t(kind.width) * channels);
        if (kind.depth == 16) {
            // PNG stores 16-bit samples with the high byte first.
            row[2 * inRow] = static_cast<png_byte>(samples[n] >> 8);
            row[2 * inRow + 1] = static_cast<png_byte>(samples[n]);
        } else {
            const size_t bit = inRow * kind.depth;
            // Samples fill a byte from its high end. At depth 4, sample 3 begins at bit 12, so it
            // goes into byte 1 with shift 8 - 4 - 4 = 0, the low half. At depth 8 the shift is
            // always 0.
            row[bit / 8] |= static_cast<png_byte>(samples[n] << (8 - kind.depth - bit % 8));
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < kind.height; ++y)
        rows.push_back(pixels.data() + rowBytes * y);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

class PngReaderKinds : public testing::TestWithParam<KindCase> {};

TEST_P(PngReaderKinds, GiveTheLoadersSurface)
{
    TempDir dir;
    const std::string path = dir.file("k.png");
    writeKind(path, GetParam());
    PngScratch scratch;
    SurfaceHolder ours(readPng(path.c_str(), scratch));
    SurfaceHolder loaders(IMG_Load(path.c_str()));
    // Checked first, so a fixture the loader cannot read is reported as such and not as a fault of
    // the reader.
    ASSERT_NE(loaders.surface, nullptr) << IMG_GetError();
    ASSERT_NE(ours.surface, nullptr);
    const SDL_PixelFormat& format = *ours->format;
    const SDL_PixelFormat& expected = *loaders->format;
    // The sizes and the depth are fatal checks because the row comparison below uses one surface's
    // bounds for both.
    ASSERT_EQ(ours->w, loaders->w);
    ASSERT_EQ(ours->h, loaders->h);
    ASSERT_EQ(format.BitsPerPixel, expected.BitsPerPixel);
    EXPECT_EQ(format.Rmask, expected.Rmask);
    EXPECT_EQ(format.Gmask, expected.Gmask);
    EXPECT_EQ(format.Bmask, expected.Bmask);
    EXPECT_EQ(format.Amask, expected.Amask);
    // The flags tell whether a colour key or blending is switched on, which the masks and the key
    // value alone do not show.
    EXPECT_EQ(ours->flags, loaders->flags);
    EXPECT_EQ(format.colorkey, expected.colorkey);
    // Both must have a palette or neither, and this is fatal because the loop below reads both.
    ASSERT_EQ(format.palette == nullptr, expected.palette == nullptr);
    if (format.palette != nullptr) {
        ASSERT_EQ(format.palette->ncolors, expected.palette->ncolors);
        for (int i = 0; i < format.palette->ncolors; ++i) {
            const SDL_Color a = format.palette->colors[i], b = expected.palette->colors[i];
            EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "palette entry " << i;
        }
    }
    int wrongRows = 0;
    // Each surface is stepped by its own pitch and only the pixels' bytes are compared, so padding
    // at the end of a row may differ.
    for (int y = 0; y < ours->h; ++y)
        wrongRows += std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                                 static_cast<Uint8*>(loaders->pixels) + y * loaders->pitch,
                                 size_t(ours->w) * format.BytesPerPixel)
                     != 0;
    EXPECT_EQ(wrongRows, 0);
}

constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kRgb = PNG_COLOR_TYPE_RGB, kIndexed = PNG_COLOR_TYPE_PALETTE,
              kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, kRgba = PNG_COLOR_TYPE_RGBA;
constexpr int kFlat = PNG_INTERLACE_NONE, kAdam7 = PNG_INTERLACE_ADAM7;

// clang-format off
const KindCase kKinds[] = {
    {"grey1",                    kGrey,      1,  kFlat,  13, 11, 0,   Transparency::none},
    {"grey2",                    kGrey,      2,  kFlat,  13, 11, 0,   Transparency::none},
    {"grey4",                    kGrey,      4,  kFlat,  13, 11, 0,   Transparency::none},
    {"grey8",                    kGrey,      8,  kFlat,  13, 11, 0,   Transparency::none},
    {"grey16",                   kGrey,      16, kFlat,  13, 11, 0,   Transparency::none},
    {"grey2_keyed",              kGrey,      2,  kFlat,  13, 11, 0,   Transparency::key},
    {"grey8_keyed",              kGrey,      8,  kFlat,  13, 11, 0,   Transparency::key},
    {"grey16_keyed",             kGrey,      16, kFlat,  13, 11, 0,   Transparency::key},
    {"grey4_interlaced",         kGrey,      4,  kAdam7, 13, 11, 0,   Transparency::none},
    {"rgb8_interlaced",          kRgb,       8,  kAdam7, 13, 11, 0,   Transparency::none},
    {"rgb8_suggested_palette",   kRgb,       8,  kFlat,  13, 11, 4,   Transparency::none},
    {"rgb8_keyed",               kRgb,       8,  kFlat,  13, 11, 0,   Transparency::key},
    {"rgb16",                    kRgb,       16, kFlat,  13, 11, 0,   Transparency::none},
    {"rgb16_keyed_interlaced",   kRgb,       16, kAdam7, 13, 11, 0,   Transparency::key},
    {"palette1",                 kIndexed,   1,  kFlat,  13, 11, 2,   Transparency::none},
    {"palette2",                 kIndexed,   2,  kFlat,  13, 11, 3,   Transparency::none},
    {"palette4",                 kIndexed,   4,  kFlat,  13, 11, 16,  Transparency::none},
    {"palette8",                 kIndexed,   8,  kFlat,  13, 11, 256, Transparency::none},
    {"palette8_interlaced",      kIndexed,   8,  kAdam7, 13, 11, 7,   Transparency::none},
    {"palette4_one_index",       kIndexed,   4,  kFlat,  13, 11, 9,   Transparency::one_index},
    {"palette4_opaque_entries",  kIndexed,   4,  kFlat,  13, 11, 9,   Transparency::opaque_entries},
    {"palette4_two_indices",     kIndexed,   4,  kFlat,  13, 11, 9,   Transparency::two_indices},
    {"palette8_translucent",     kIndexed,   8,  kAdam7, 13, 11, 9,   Transparency::translucent},
    {"grey_alpha8",              kGreyAlpha, 8,  kFlat,  13, 11, 0,   Transparency::none},
    {"grey_alpha16_interlaced",  kGreyAlpha, 16, kAdam7, 13, 11, 0,   Transparency::none},
    {"rgba8",                    kRgba,      8,  kFlat,  13, 11, 0,   Transparency::none},
    {"rgba16",                   kRgba,      16, kFlat,  13, 11, 0,   Transparency::none},
    {"rgba8_interlaced_1x1",     kRgba,      8,  kAdam7, 1,  1,  0,   Transparency::none},
    {"palette2_interlaced_3x2",  kIndexed,   2,  kAdam7, 3,  2,  4,   Transparency::none},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Kinds, PngReaderKinds, testing::ValuesIn(kKinds), CaseName());

TEST(PngReader, DamagedFilesAreDeclined)
{
    TempDir dir;
    fixtures::writePng(dir.file("good.png"), 5, 4, std::vector<Uint32>(20, 0x808080));
    const std::string good = read_file(dir.file("good.png"));
    // Finds the chunk's type. Its four-byte length stands just before that position and its data
    // begin four bytes after it, which the offsets below rely on.
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::vector<std::pair<std::string, std::string>> damaged;
    // The cuts fall in an empty file, inside the 8-byte signature, right after it, inside the
    // header's data, after the complete header chunk (8 + 4 + 4 + 13 + 4 = 33), two bytes into the
    // image data, before the 12-byte end chunk, and one byte short of the end.
    for (size_t length :
         {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), idat + 6, good.size() - 12, good.size() - 1})
        damaged.emplace_back("truncated at " + std::to_string(length), good.substr(0, length));
    std::string flipped = good;
    // Changes one bit of the third data byte and leaves the stored checksum as it was.
    flipped[idat + 6] = static_cast<char>(flipped[idat + 6] ^ 0x40);
    damaged.emplace_back("bad checksum", flipped);
    // The good file with other sides in its header, the checksum made right.
    auto withSides = [&good](Uint32 width, Uint32 height) {
        std::string file = good;
        for (int i = 0; i < 4; ++i) {
            // The sides are stored high byte first. The width starts at 16, after the signature
            // (8), the length (4) and the type (4), and the height at 20.
            file[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            file[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and is
        // stored right behind them at 29. Without this step the file would be declined for its
        // checksum and the sides would never be judged.
        const Uint32 crc = static_cast<Uint32>(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17));
        for (int i = 0; i < 4; ++i)
            file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return file;
    };
    damaged.emplace_back("huge width", withSides(0x7F000005, 4));
    // Within the limit, but far more than the stream's few bytes can inflate to.
    damaged.emplace_back("largest sides for a tiny stream", withSides(8192, 8192));
    std::string longChunk = good;
    // This is the top byte of the length, which becomes at least 0x7F000000, about two billion
    // bytes.
    longChunk[idat - 4] = 0x7F;  // a chunk length past the end of the file
    damaged.emplace_back("chunk past the end", longChunk);
    damaged.emplace_back("not a picture", "text, not a picture");
    PngScratch scratch;
    // Both readers have the same signature, so one loop can run the same damage through each.
    // Comparing the pointer only picks the name for messages.
    for (auto read : {readPlainRgbPng, readPng}) {
        const char* reader = read == readPng ? "full reader" : "fast reader";
        for (const auto& file : damaged) {
            // The same name is overwritten for each case, and the scratch is shared too, so a
            // failed read is followed by the next one on the same buffers.
            dir.write_file("bad.png", file.second);
            EXPECT_EQ(read(dir.file("bad.png").c_str(), scratch), nullptr) << reader << ": " << file.first;
        }
        EXPECT_EQ(read(dir.file("missing.png").c_str(), scratch), nullptr) << reader;
        EXPECT_EQ(read(dir.path().c_str(), scratch), nullptr) << reader << ": a directory";
        // Read last, with the scratch all the failures have used: a declined file must not spoil
        // the next good one.
        SurfaceHolder stillGood(read(dir.file("good.png").c_str(), scratch));
        EXPECT_NE(stillGood.surface, nullptr) << reader;
    }
}

// A PNG file made chunk by chunk: the header's fields, the chunks before the
// image data, the filtered rows (compressed here) and the chunks after them.
std::string chunk(const std::string& type, const std::string& body)
{
    std::string bytes;
    // The length is stored high byte first and counts the body only, not the type or the checksum.
    for (Uint32 value : {Uint32(body.size())})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(value >> (24 - 8 * i));
    const std::string typed = type + body;
    // The checksum covers type and body but not the length, so even the empty end chunk has one,
    // over its four type bytes.
    const Uint32 crc = static_cast<Uint32>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
    bytes += typed;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(crc >> (24 - 8 * i));
    return bytes;
}

// The arguments are not checked, so the cases below can ask for depths, colour types and interlace
// methods that PNG does not define.
std::string header(Uint32 width, Uint32 height, int depth, int colourType, int interlace)
{
    std::string body;
    for (Uint32 value : {width, height})
        for (int i = 0; i < 4; ++i)
            body += static_cast<char>(value >> (24 - 8 * i));
    // The two zeros are the compression and filter methods, for which PNG defines only 0. With the
    // sides this makes the 13 bytes of a header.
    body += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, static_cast<char>(interlace)};
    return chunk("IHDR", body);
}

// The rows must already carry their filter byte in front. They are compressed as they are, so a
// wrong filter or row length reaches the reader inside a valid stream with a valid checksum.
std::string pictureData(const std::string& filteredRows)
{
    std::vector<Bytef> packed(compressBound(filteredRows.size()));
    // Holds the buffer's capacity on the way in and the compressed size afterwards; only that many
    // bytes go into the chunk.
    uLongf packedBytes = packed.size();
    compress(packed.data(), &packedBytes, reinterpret_cast<const Bytef*>(filteredRows.data()), filteredRows.size());
    return chunk("IDAT", std::string(packed.begin(), packed.begin() + packedBytes));
}

// before and after may hold several chunks or none, which lets a case repeat, misplace or leave
// out a palette while the rest stays well formed.
std::string pngFile(const std::string& head, const std::string& before, const std::string& filteredRows,
                    const std::string& after = "")
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + head + before + pictureData(filteredRows) + after + chunk("IEND", "");
}

TEST(PngReader, MalformedPicturesAreDeclined)
{
    // Two rows of two pixels, each row with filter byte 0.
    const std::string indices("\0\x01\0\x10", 4);  // 4-bit indices 0, 1 / 1, 0 of a two-entry palette
    // The lengths are given explicitly because the bytes contain zeros, at which a plain C string
    // would end. The two entries are black and white.
    const std::string palette = chunk("PLTE", std::string("\0\0\0\xff\xff\xff", 6));
    const std::string grey("\0\x10\x20\0\x30\x40", 6);
    // Far too little for the interlaced 3 x 3 RGBA case: its passes need 5 + 5 + 9 + 10 + 13 = 42
    // bytes, counting one filter byte per row.
    const std::string rgba(18, '\x55');
    // In header, the last three numbers are depth, colour type (0 grey, 2 RGB, 3 indexed, 4 grey
    // with alpha, 6 RGBA) and interlacing. The index byte 0x12 in the first case holds the indices
    // 1 and 2, and a two-entry palette ends at 1. In the last case 12 bytes of rows are given
    // where the picture takes 6.
    const struct {
        const char* name;
        std::string file;
    } malformed[] = {
        {"a palette index beyond the palette", pngFile(header(2, 2, 4, 3, 0), palette, std::string("\0\x12\0\x10", 4))},
        {"an indexed picture without palette", pngFile(header(2, 2, 4, 3, 0), "", indices)},
        {"the palette after the image data", pngFile(header(2, 2, 4, 3, 0), "", indices, palette)},
        {"two palettes", pngFile(header(2, 2, 4, 3, 0), palette + palette, indices)},
        {"a palette of a grey picture", pngFile(header(2, 2, 8, 0, 0), palette, grey)},
        {"transparency before the palette",
         pngFile(header(2, 2, 4, 3, 0), chunk("tRNS", std::string("\0", 1)) + palette, indices)},
        {"transparency for more entries than the palette has",
         pngFile(header(2, 2, 4, 3, 0), palette + chunk("tRNS", std::string("\0\0\0", 3)), indices)},
        {"transparency of a picture with alpha",
         pngFile(header(2, 2, 8, 4, 0), chunk("tRNS", std::string("\0\0", 2)), std::string(10, '\0'))},
        {"grey transparency of the wrong length",
         pngFile(header(2, 2, 8, 0, 0), chunk("tRNS", std::string("\0\0\0", 3)), grey)},
        {"a depth the colour type does not have", pngFile(header(2, 2, 4, 2, 0), "", grey)},
        {"an unknown colour type", pngFile(header(2, 2, 8, 5, 0), "", grey)},
        {"an unknown interlace method", pngFile(header(2, 2, 8, 0, 2), "", grey)},
        {"an unknown critical chunk", pngFile(header(2, 2, 8, 0, 0), chunk("ZZZZ", "x"), grey)},
        {"an unknown filter", pngFile(header(2, 2, 8, 0, 0), "", std::string("\x05\x10\x20\0\x30\x40", 6))},
        {"rows too short for the interlaced passes", pngFile(header(3, 3, 8, 6, 1), "", rgba)},
        {"rows too long", pngFile(header(2, 2, 8, 0, 0), "", grey + grey)},
    };
    TempDir dir;
    PngScratch scratch;
    for (const auto& file : malformed) {
        dir.write_file("bad.png", file.file);
        EXPECT_EQ(readPng(dir.file("bad.png").c_str(), scratch), nullptr) << file.name;
    }
    // The counterpart to the cases above: built by the same helpers with a proper palette, it has
    // to be read, so the helpers themselves are not why the others are declined.
    dir.write_file("good.png", pngFile(header(2, 2, 4, 3, 0), palette, indices));
    SurfaceHolder good(readPng(dir.file("good.png").c_str(), scratch));
    ASSERT_NE(good.surface, nullptr) << "the same file made right";
    // The 4-bit indices are unpacked to one byte per pixel: the first row's byte 0x01 holds 0 and
    // 1, so the second pixel is 1.
    EXPECT_EQ(static_cast<Uint8*>(good->pixels)[1], 1);
}

}  // namespace
