// Fixtures shared by the graphics and screen suites: a scratch directory that
// removes itself, tiny PNG files written at test time, and pixel access on
// 32-bit surfaces.
#ifndef QB_TESTS_GFX_IMAGEFIXTURES_H
#define QB_TESTS_GFX_IMAGEFIXTURES_H

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/FrameDecoding.h"
#include "gfx/PixelAccess.h"
#include "gfx/PngWriter.h"
#include "gfx/SurfacePtr.h"
#include "support/TempDir.h"
#include "sys/core/Abortable.h"

namespace fixtures {

// The process-wide settings of frame decoding, made before the first test as
// the program makes them at its start: the suites that include this decode
// frames on several threads. (Only these suites: the others would load the
// image libraries for nothing, once per test process.)
class FrameDecodingSetUp : public testing::Environment {
public:
    void SetUp() override { prepareFrameDecoding(); }
};
inline testing::Environment* const kFrameDecodingSetUp = testing::AddGlobalTestEnvironment(new FrameDecodingSetUp);

// Makes path the working directory for the object's lifetime: the program
// reads its data relative to it.
class InDirectory {
public:
    explicit InDirectory(const std::string& path)
    {
        char* previous = getcwd(nullptr, 0);
        _previous = previous == nullptr ? std::string("/") : std::string(previous);
        std::free(previous);
        EXPECT_EQ(chdir(path.c_str()), 0) << path;
    }
    ~InDirectory() { EXPECT_EQ(chdir(_previous.c_str()), 0); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string _previous;
};

// Writes a width x height RGB PNG; pixels are 0xRRGGBB words, row by row.
inline void writePng(const std::string& path, int width, int height, const std::vector<Uint32>& pixels)
{
    std::vector<unsigned char> rgb;
    for (Uint32 pixel : pixels) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    PngWriter writer;
    writer.writeRgb(width, height, rgb.data(), path.c_str());
}

inline void writeSolidPng(const std::string& path, int width, int height, Uint32 colour)
{
    writePng(path, width, height, std::vector<Uint32>(static_cast<size_t>(width * height), colour));
}

inline void writeTextFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// A plain 32-bit surface like the window's: masks 0xFF0000, 0xFF00, 0xFF, no alpha.
inline SDL_Surface* windowLikeSurface(int width, int height)
{
    return SDL_CreateRGBSurface(0, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

// Frees a surface when the test ends.
struct SurfaceHolder {
    explicit SurfaceHolder(SDL_Surface* s) : surface(s) {}
    explicit SurfaceHolder(SurfacePtr s) : surface(s.release()) {}
    ~SurfaceHolder() { SDL_FreeSurface(surface); }
    SurfaceHolder(const SurfaceHolder&) = delete;
    SurfaceHolder& operator=(const SurfaceHolder&) = delete;
    SDL_Surface* operator->() const { return surface; }
    operator SDL_Surface*() const { return surface; }
    SDL_Surface* surface;
};

// A framework object that is never on the call stack: unwinding to it empties
// the calling thread's stack, as the program's handler does after an error.
class StackSweeper : public Abortable {
public:
    StackSweeper() : Abortable("") {}
    const MyString& class_name() const override
    {
        static const MyString name("StackSweeper");
        return name;
    }
};

// The test font sheet: columns x rows cells of 32 x 32, magenta with black ink.
// Cell i carries a tag pixel at (i % 32, i / 32), which tells the glyphs
// apart, and a block at 8..23 x 8..23. Extra width or height beyond whole
// cells is left magenta.
inline bool testSheetInk(int cell, int x, int y)
{
    return (x == cell % 32 && y == cell / 32) || (x >= 8 && x < 24 && y >= 8 && y < 24);
}

inline void writeFontSheet(const std::string& path, int columns, int rows, int extraWidth = 0, int extraHeight = 0,
                           int cellOffset = 0)
{
    const int width = columns * 32 + extraWidth;
    const int height = rows * 32 + extraHeight;
    std::vector<Uint32> pixels(static_cast<size_t>(width * height), 0xFF00FF);
    for (int y = 0; y < rows * 32; ++y) {
        for (int x = 0; x < columns * 32; ++x) {
            const int cell = (y / 32) * columns + x / 32 + cellOffset;
            if (testSheetInk(cell, x % 32, y % 32))
                pixels[static_cast<size_t>(y * width + x)] = 0x000000;
        }
    }
    writePng(path, width, height, pixels);
}

// Per-surface alpha blending as the layer does it: a 1 x 1 blit of src at
// alpha onto dst, a plain 32-bit RGB pixel. The layer has several blitters
// that round differently, so the source has the pixel format of `like` (a
// 32-bit RGB surface without one).
inline Uint32 layerBlend(Uint32 dst, Uint32 src, int alpha, const SDL_Surface* like = nullptr)
{
    SurfaceHolder target(windowLikeSurface(1, 1));
    const SDL_PixelFormat* format = like == nullptr ? target->format : like->format;
    SurfaceHolder source(SDL_CreateRGBSurface(0, 1, 1, format->BitsPerPixel, format->Rmask, format->Gmask,
                                              format->Bmask, format->Amask));
    setPixel(target, 0, 0, dst);
    const Uint32 mapped = SDL_MapRGB(source->format, Uint8(src >> 16), Uint8(src >> 8), Uint8(src));
    Uint8* at = static_cast<Uint8*>(source->pixels);
    for (int i = 0; i < format->BytesPerPixel; ++i)
        at[i] = Uint8(mapped >> (8 * (SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : format->BytesPerPixel - 1 - i)));
    SDL_SetAlpha(source, SDL_SRCALPHA, static_cast<Uint8>(alpha));
    SDL_BlitSurface(source, nullptr, target, nullptr);
    return pixelAt(target, 0, 0) & 0xFFFFFF;
}

}  // namespace fixtures

#endif
