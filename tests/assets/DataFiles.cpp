// Helpers of the data-set tests: reading the generated files and pictures.
#include "DataFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <list>

#include "support/TempDir.h"
#include "sys/util/FilePath.h"

namespace assets {

std::string dataDir()
{
    return QB_DATA_DIR;
}

// Anything that fails the check comes back with valid false and the other fields 0, so callers
// test valid before trusting a size.
PngHeader readPngHeader(const std::string& path)
{
    PngHeader header;
    const std::string bytes = read_file(path);
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // 29 bytes are the signature (8), chunk length (4), chunk type (4) and header data (13).
    // Testing the size first keeps the later compare and indexing in range.
    if (bytes.size() < 29 || bytes.compare(0, 8, signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return header;
    // PNG stores integers with the high byte first: 00 00 02 C0 gives 2 * 256 + 192 = 704. Going
    // through uint8_t stops bytes above 0x7F from sign-extending over the higher ones.
    auto word = [&bytes](size_t at) {
        return int(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
                   | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3])));
    };
    header.valid = true;
    header.width = word(16);
    header.height = word(20);
    header.bitDepth = uint8_t(bytes[24]);
    header.colourType = uint8_t(bytes[25]);
    return header;
}

Picture loadPicture(const std::string& path)
{
    Picture picture;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr)
        return picture;
    picture.width = surface->w;
    picture.height = surface->h;
    picture.pixels.resize(size_t(surface->w) * size_t(surface->h));
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        // Rows are pitch bytes apart, which can be more than width * bpp because of padding.
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const Uint8* p = row + x * bpp;
            Uint32 word = 0;
            // Builds the pixel value byte by byte in the machine's order, so that 1- to 4-byte
            // formats all suit SDL_GetRGB, palette indices included.
            for (int i = 0; i < bpp; ++i)
                word |= Uint32(p[i]) << (SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (bpp - 1 - i));
            Uint8 r, g, b;
            SDL_GetRGB(word, surface->format, &r, &g, &b);
            picture.pixels[size_t(y) * size_t(surface->w) + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return picture;
}

// Both pictures need the same non-zero pixel count: b is indexed by a's size, and the sum is
// divided by it. One pixel 0x000000 against 0x0000FF gives 255 / 3 = 85.
double meanDifference(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF));
    return sum / double(a.pixels.size() * 3);
}

std::vector<std::string> sortedNames(const std::string& directory)
{
    std::list<MyString> entries;
    FilePath(MyString(directory.c_str())).list(entries, false, false, false, false, false);
    std::vector<std::string> names;
    for (const MyString& e : entries)
        names.push_back(e.c_str());
    // Name order is play order for zero-padded frames: frame-02.png sorts before frame-10.png.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> filesBelow(const std::string& directory)
{
    std::list<MyString> entries;
    FilePath(MyString(directory.c_str())).list(entries, true, false, true, true, false);
    std::vector<std::string> files;
    // Cuts the directory and the slash after it, so "/tmp/d/images/a.png" below "/tmp/d" becomes
    // "images/a.png". Pass the directory without a trailing slash, or a further character is lost.
    for (const MyString& e : entries)
        files.push_back(std::string(e.c_str()).substr(directory.size() + 1));
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace assets
