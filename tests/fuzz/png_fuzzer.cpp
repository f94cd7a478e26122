// Fuzz target: arbitrary bytes as a picture file, read by the fast PNG reader
// the way frames and sequences read their files, and by the full reader the
// way the web page reads every picture. Besides any crash, hang,
// out-of-bounds access or undefined behaviour, a finding is a fast reader's
// surface that is not in the program's 32-bit layout, or whose pixels differ
// from those the image loader reads from the same file where the loader
// reads it too; a file the fast reader reads that the full reader reads
// otherwise or not at all; or a full reader's surface that is not the one the
// loader makes (format, colour key, palette, pixels) where both read the file.
//
// Almost every mutation breaks a chunk checksum or the stream's Adler-32, and
// the reader stops there. So each input is read twice: as it is, and with
// its checksums made right again, which lets mutated headers, lengths,
// filter bytes and pixels (in the seeds' stored deflate blocks) reach the
// inflating and unfiltering.
#include <SDL_image.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../gfx/PixelAccess.h"
#include "gfx/PngReader.h"

namespace {

// The input goes into an anonymous in-memory file, opened by path as the
// program opens its pictures.
int memoryFile()
{
    static const int fd = memfd_create("png", 0);
    return fd;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "png fuzzer: %s\n", what);
    std::abort();
}

Uint32 bigEndian(const unsigned char* at)
{
    return Uint32(at[0]) << 24 | Uint32(at[1]) << 16 | Uint32(at[2]) << 8 | Uint32(at[3]);
}

void putBigEndian(unsigned char* at, uLong value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Writes the Adler-32 of what the zlib stream in body inflates to after the
// stream's end, where the stream ends inside body.
void repairAdler(unsigned char* body, size_t length)
{
    if (length < 6)
        return;
    z_stream z = {};
    if (inflateInit2(&z, -15) != Z_OK)
        return;
    z.next_in = body + 2;
    z.avail_in = static_cast<uInt>(length - 2);
    uLong adler = adler32(0, nullptr, 0);
    std::vector<unsigned char> out(65536);
    int result = Z_OK;
    // Far more than any picture the reader takes from an input of this size.
    for (uLong total = 0; result == Z_OK && total < (uLong(1) << 26);) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        const size_t produced = out.size() - z.avail_out;
        adler = adler32(adler, out.data(), static_cast<uInt>(produced));
        total += produced;
        if (result == Z_BUF_ERROR && produced > 0)
            result = Z_OK;
    }
    const size_t end = 2 + z.total_in;
    inflateEnd(&z);
    if (result == Z_STREAM_END && end + 4 <= length)
        putBigEndian(body + end, adler);
}

// The bytes with the first IDAT chunk's Adler-32 and every chunk's CRC made
// right, as far as the chunk lengths lie inside the input.
std::vector<unsigned char> repaired(const std::uint8_t* data, std::size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    bool firstStream = true;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const Uint32 length = bigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12)
            break;
        unsigned char* type = &bytes[at + 4];
        if (firstStream && std::string(reinterpret_cast<char*>(type), 4) == "IDAT") {
            repairAdler(type + 4, length);
            firstStream = false;
        }
        putBigEndian(type + 4 + length, crc32(0, type, length + 4));
        at += 12 + length;
    }
    return bytes;
}

bool sameRows(SDL_Surface* a, SDL_Surface* b)
{
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                        size_t(a->w) * a->format->BytesPerPixel)
            != 0)
            return false;
    return true;
}

// Whether two surfaces are alike in everything a later blit or conversion reads.
bool sameSurface(SDL_Surface* a, SDL_Surface* b)
{
    const SDL_PixelFormat& f = *a->format;
    const SDL_PixelFormat& g = *b->format;
    if (a->w != b->w || a->h != b->h || a->flags != b->flags || f.BitsPerPixel != g.BitsPerPixel || f.Rmask != g.Rmask
        || f.Gmask != g.Gmask || f.Bmask != g.Bmask || f.Amask != g.Amask || f.colorkey != g.colorkey
        || (f.palette == nullptr) != (g.palette == nullptr))
        return false;
    if (f.palette != nullptr) {
        if (f.palette->ncolors != g.palette->ncolors)
            return false;
        for (int i = 0; i < f.palette->ncolors; ++i) {
            const SDL_Color c = f.palette->colors[i], d = g.palette->colors[i];
            if (c.r != d.r || c.g != d.g || c.b != d.b)
                return false;
        }
    }
    return sameRows(a, b);
}

void readAndCompare(const unsigned char* data, std::size_t size)
{
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // One scratch for every input, as a decoding thread keeps it from file to file.
    static PngScratch scratch;
    const SurfacePtr decoded = readPlainRgbPng(path.c_str(), scratch);
    const SurfacePtr fullyDecoded = readPng(path.c_str(), scratch);
    SDL_Surface* fast = decoded.get();
    SDL_Surface* full = fullyDecoded.get();
    if (fast == nullptr && full == nullptr)
        return;
    const SurfacePtr loadedByLoader(IMG_Load(path.c_str()));
    SDL_Surface* loaded = loadedByLoader.get();
    if (fast != nullptr) {
        const SDL_PixelFormat* format = fast->format;
        if (format->BitsPerPixel != 32 || format->Rmask != 0xFF0000 || format->Gmask != 0xFF00 || format->Bmask != 0xFF
            || format->Amask != 0 || fast->pitch != fast->w * 4)
            fail("the surface is not in the program's layout");
        if (full == nullptr || !sameSurface(fast, full))
            fail("the full reader reads a plain file otherwise");
        if (loaded != nullptr) {
            if (loaded->w != fast->w || loaded->h != fast->h)
                fail("the loader reads another size");
            for (int y = 0; y < fast->h; ++y)
                for (int x = 0; x < fast->w; ++x)
                    if (fixtures::rgbAt(fast, x, y) != fixtures::rgbAt(loaded, x, y))
                        fail("the loader reads other pixels");
        }
    } else if (loaded != nullptr && !sameSurface(full, loaded)) {
        fail("the full reader makes another surface than the loader");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readAndCompare(data, size);
    const std::vector<unsigned char> fixed = repaired(data, size);
    if (fixed != std::vector<unsigned char>(data, data + size))
        readAndCompare(fixed.data(), fixed.size());
    return 0;
}
