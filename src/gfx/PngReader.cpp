#include "gfx/PngReader.h"

#include <libdeflate.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/ImageUtil.h"

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger pictures are left to the image loader: nothing here needs them, and
// the sizes below then stay far from overflowing.
constexpr Uint32 MAX_SIDE = 8192;
constexpr off_t MAX_FILE = off_t(1) << 28;

Uint32 bigEndian(const unsigned char* at)
{
    return Uint32(at[0]) << 24 | Uint32(at[1]) << 16 | Uint32(at[2]) << 8 | Uint32(at[3]);
}

// Reads a regular file of at most MAX_FILE bytes; anything else is declined.
bool readWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    struct stat status;
    bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
              && status.st_size <= MAX_FILE;
    if (ok) {
        bytes.resize(static_cast<size_t>(status.st_size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

int paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
}

// Reverses one row's filter in place (previous: the row above, unfiltered,
// or null for the first row) and writes the row's pixels as 0x00RRGGBB.
// The sub filter, which the program's writer uses, runs fused with the
// conversion and keeps its running sums in registers.
bool unfilterRow(unsigned char filter, unsigned char* p, const unsigned char* previous, Uint32 width,
                 Uint32* out)
{
    constexpr size_t BPP = 3;
    const size_t rowBytes = size_t(width) * BPP;
    switch (filter) {
    case 0:
        break;
    case 1: {
        unsigned r = 0, g = 0, b = 0;
        for (Uint32 x = 0; x < width; ++x, p += BPP) {
            r = (r + p[0]) & 0xFF;
            g = (g + p[1]) & 0xFF;
            b = (b + p[2]) & 0xFF;
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
            out[x] = r << 16 | g << 8 | b;
        }
        return true;
    }
    case 2:
        if (previous != nullptr)
            for (size_t i = 0; i < rowBytes; ++i)
                p[i] = static_cast<unsigned char>(p[i] + previous[i]);
        break;
    case 3:
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= BPP ? p[i - BPP] : 0;
            const int up = previous != nullptr ? previous[i] : 0;
            p[i] = static_cast<unsigned char>(p[i] + ((left + up) >> 1));
        }
        break;
    case 4:
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= BPP ? p[i - BPP] : 0;
            const int up = previous != nullptr ? previous[i] : 0;
            const int upLeft = previous != nullptr && i >= BPP ? previous[i - BPP] : 0;
            p[i] = static_cast<unsigned char>(p[i] + paeth(left, up, upLeft));
        }
        break;
    default:
        return false;
    }
    for (Uint32 x = 0; x < width; ++x, p += BPP)
        out[x] = Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2];
    return true;
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

SDL_Surface* readPlainRgbPng(const char* path, PngScratch& scratch)
{
    std::vector<unsigned char>& file = scratch.file;
    if (!readWholeFile(path, file) || file.size() < 8 + 25 || std::memcmp(file.data(), SIGNATURE, 8) != 0)
        return nullptr;
    Uint32 width = 0, height = 0;
    std::vector<unsigned char>& compressed = scratch.compressed;
    compressed.clear();
    bool header = false, end = false;
    size_t at = 8;
    while (!end) {
        if (file.size() - at < 12)
            return nullptr;
        const Uint32 length = bigEndian(&file[at]);
        if (length > file.size() - at - 12)
            return nullptr;
        const unsigned char* type = &file[at + 4];
        const unsigned char* body = &file[at + 8];
        if (libdeflate_crc32(0, type, length + 4) != bigEndian(body + length))
            return nullptr;
        if (!header) {
            // IHDR must come first: 8-bit RGB, standard compression and
            // filtering, no interlacing.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || body[8] != 8 || body[9] != 2
                || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return nullptr;
            width = bigEndian(body);
            height = bigEndian(body + 4);
            if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
                return nullptr;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || !(type[0] & 0x20)) {
            return nullptr;  // transparency, or a critical chunk not known here (PLTE)
        }
        at += 12 + length;
    }
    if (compressed.empty())
        return nullptr;

    const size_t rowBytes = size_t(width) * 3;
    std::vector<unsigned char>& raw = scratch.raw;
    raw.resize((rowBytes + 1) * height);
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
    if (inflater == nullptr
        || libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), raw.data(),
                                      raw.size(), nullptr) != LIBDEFLATE_SUCCESS)
        return nullptr;

    SDL_Surface* surface = createSurface(static_cast<int>(width), static_cast<int>(height), false);
    if (surface == nullptr)
        return nullptr;
    const unsigned char* previous = nullptr;
    for (Uint32 y = 0; y < height; ++y) {
        unsigned char* row = raw.data() + y * (rowBytes + 1);
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        if (!unfilterRow(row[0], row + 1, previous, width, out)) {
            SDL_FreeSurface(surface);
            return nullptr;
        }
        previous = row + 1;
    }
    return surface;
}
