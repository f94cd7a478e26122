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

// Reverses one row's filter: in is the filtered row (after its filter byte),
// previous the row above unfiltered (null for the first row), row receives
// the unfiltered bytes.
bool unfilterRow(unsigned char filter, const unsigned char* in, const unsigned char* previous,
                 unsigned char* row, size_t rowBytes)
{
    constexpr size_t BPP = 3;
    switch (filter) {
    case 0:
        std::memcpy(row, in, rowBytes);
        return true;
    case 1: {
        // The filter of the program's own writer: running sums in registers.
        unsigned r = 0, g = 0, b = 0;
        for (size_t i = 0; i < rowBytes; i += BPP) {
            r = (r + in[i]) & 0xFF;
            g = (g + in[i + 1]) & 0xFF;
            b = (b + in[i + 2]) & 0xFF;
            row[i] = static_cast<unsigned char>(r);
            row[i + 1] = static_cast<unsigned char>(g);
            row[i + 2] = static_cast<unsigned char>(b);
        }
        return true;
    }
    case 2:
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<unsigned char>(in[i] + (previous != nullptr ? previous[i] : 0));
        return true;
    case 3:
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= BPP ? row[i - BPP] : 0;
            const int up = previous != nullptr ? previous[i] : 0;
            row[i] = static_cast<unsigned char>(in[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= BPP ? row[i - BPP] : 0;
            const int up = previous != nullptr ? previous[i] : 0;
            const int upLeft = previous != nullptr && i >= BPP ? previous[i - BPP] : 0;
            row[i] = static_cast<unsigned char>(in[i] + paeth(left, up, upLeft));
        }
        return true;
    default:
        return false;
    }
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

    // The inflated rows go into the tail of the surface's own pixel memory
    // (4 bytes a pixel hold the 3 of a row plus its filter byte), and each
    // row is unfiltered into a small buffer before its pixels are written:
    // the words of row y end before the filtered bytes of row y + 1 begin,
    // so nothing not yet read is overwritten, and no frame-sized buffer is
    // needed besides the surface itself.
    const size_t rowBytes = size_t(width) * 3;
    const size_t filteredBytes = (rowBytes + 1) * height;
    SDL_Surface* surface = createSurface(static_cast<int>(width), static_cast<int>(height), false);
    if (surface == nullptr)
        return nullptr;
    unsigned char* pixels = static_cast<unsigned char*>(surface->pixels);
    const size_t surfaceBytes = size_t(surface->pitch) * height;
    unsigned char* filtered = pixels + (surfaceBytes - filteredBytes);
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
    std::vector<unsigned char>& rows = scratch.rows;
    rows.resize(rowBytes * 2);
    unsigned char* row = rows.data();
    unsigned char* previous = nullptr;
    bool ok = size_t(surface->pitch) == size_t(width) * 4 && inflater != nullptr
              && libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), filtered,
                                            filteredBytes, nullptr) == LIBDEFLATE_SUCCESS;
    for (Uint32 y = 0; ok && y < height; ++y) {
        const unsigned char* in = filtered + y * (rowBytes + 1);
        ok = unfilterRow(in[0], in + 1, previous, row, rowBytes);
        Uint32* out = reinterpret_cast<Uint32*>(pixels + size_t(y) * surface->pitch);
        for (Uint32 x = 0; ok && x < width; ++x)
            out[x] = Uint32(row[3 * x]) << 16 | Uint32(row[3 * x + 1]) << 8 | row[3 * x + 2];
        previous = row;
        row = row == rows.data() ? rows.data() + rowBytes : rows.data();
    }
    if (!ok) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}
