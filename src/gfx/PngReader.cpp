// PngReader: chunk walk, inflating into the surface's tail and unfiltering
// into its words. Runs on any decoding thread; no shared state, no locking.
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

// Adds the bytes of two words lane by lane, without carries between them.
inline Uint32 addBytes(Uint32 a, Uint32 b)
{
    return ((a & 0x7F7F7F7F) + (b & 0x7F7F7F7F)) ^ ((a ^ b) & 0x80808080);
}

inline Uint32 channel(Uint32 word, int shift)
{
    return (word >> shift) & 0xFF;
}

// Reverses one row's filter and writes its pixels as 0x00RRGGBB: in is the
// filtered row (after its filter byte), above the row of words written just
// before (null for the first row), which holds the unfiltered bytes the
// filters refer to. Each pixel is read before its word is written.
bool unfilterRow(unsigned char filter, const unsigned char* in, const Uint32* above, Uint32 width, Uint32* out)
{
    auto word = [in](Uint32 x) { return Uint32(in[3 * x]) << 16 | Uint32(in[3 * x + 1]) << 8 | in[3 * x + 2]; };
    switch (filter) {
    case 0:
        for (Uint32 x = 0; x < width; ++x)
            out[x] = word(x);
        return true;
    case 1: {
        // The filter of the program's own writer: one running sum, all lanes at once.
        Uint32 sum = 0;
        for (Uint32 x = 0; x < width; ++x)
            out[x] = sum = addBytes(sum, word(x));
        return true;
    }
    case 2:
        for (Uint32 x = 0; x < width; ++x)
            out[x] = above != nullptr ? addBytes(word(x), above[x]) : word(x);
        return true;
    case 3:
    case 4:
        for (Uint32 x = 0; x < width; ++x) {
            const Uint32 delta = word(x);
            const Uint32 left = x > 0 ? out[x - 1] : 0;
            const Uint32 up = above != nullptr ? above[x] : 0;
            const Uint32 upLeft = above != nullptr && x > 0 ? above[x - 1] : 0;
            Uint32 pixel = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int a = static_cast<int>(channel(left, shift));
                const int b = static_cast<int>(channel(up, shift));
                const int predictor = filter == 3 ? (a + b) >> 1
                                                  : paeth(a, b, static_cast<int>(channel(upLeft, shift)));
                pixel |= ((channel(delta, shift) + static_cast<Uint32>(predictor)) & 0xFF) << shift;
            }
            out[x] = pixel;
        }
        return true;
    default: return false;
    }
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

SurfacePtr readPlainRgbPng(const char* path, PngScratch& scratch)
{
    std::vector<unsigned char>& file = scratch.file;
    if (!readWholeFile(path, file) || file.size() < 8 + 25 || std::memcmp(file.data(), SIGNATURE, 8) != 0)
        return nullptr;
    Uint32 width = 0, height = 0;
    // The compressed stream: used where it lies when the file has one IDAT
    // chunk (as the program's writer makes them), else gathered in scratch.
    std::vector<unsigned char>& gathered = scratch.compressed;
    gathered.clear();
    const unsigned char* stream = nullptr;
    size_t streamBytes = 0;
    int chunks = 0;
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
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || body[8] != 8 || body[9] != 2 || body[10] != 0
                || body[11] != 0 || body[12] != 0)
                return nullptr;
            width = bigEndian(body);
            height = bigEndian(body + 4);
            if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
                return nullptr;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (++chunks == 1) {
                stream = body;
                streamBytes = length;
            } else {
                if (chunks == 2)
                    gathered.assign(stream, stream + streamBytes);
                gathered.insert(gathered.end(), body, body + length);
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || !(type[0] & 0x20)) {
            return nullptr;  // transparency, or a critical chunk not known here (PLTE)
        }
        at += 12 + length;
    }
    if (chunks > 1) {
        stream = gathered.data();
        streamBytes = gathered.size();
    }
    if (streamBytes == 0)
        return nullptr;

    // The inflated rows go into the tail of the surface's own pixel memory
    // (4 bytes a pixel hold the 3 of a row plus its filter byte) and are
    // unfiltered into words front to back: the words of row y end before the
    // filtered bytes of row y + 1 begin, and within a row each pixel is read
    // before its word is written, so nothing not yet read is overwritten and
    // no frame-sized buffer is needed besides the surface itself.
    const size_t rowBytes = size_t(width) * 3;
    const size_t filteredBytes = (rowBytes + 1) * height;
    // Deflate gives at most 1032 bytes for each byte it reads: a stream too
    // short for the picture is declined before a surface is made for it (a
    // few bytes could otherwise ask for a quarter of a gigabyte).
    if (filteredBytes / 1032 > streamBytes)
        return nullptr;
    SurfacePtr surface = createSurface(static_cast<int>(width), static_cast<int>(height), false);
    if (surface == nullptr)
        return nullptr;
    Uint32* words = static_cast<Uint32*>(surface->pixels);
    unsigned char* filtered = reinterpret_cast<unsigned char*>(words) + (size_t(width) * 4 * height - filteredBytes);
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
    bool ok = size_t(surface->pitch) == size_t(width) * 4 && inflater != nullptr
              && libdeflate_zlib_decompress(inflater.get(), stream, streamBytes, filtered, filteredBytes, nullptr)
                     == LIBDEFLATE_SUCCESS;
    for (Uint32 y = 0; ok && y < height; ++y) {
        const unsigned char* in = filtered + y * (rowBytes + 1);
        ok = unfilterRow(in[0], in + 1, y > 0 ? words + size_t(y - 1) * width : nullptr, width,
                         words + size_t(y) * width);
    }
    if (!ok)
        return nullptr;
    return surface;
}
