// PngReader: the chunk walk both entries share; the fast path, inflating into
// the surface's tail and unfiltering into its words; and the general path,
// inflating every pass into scratch and unpacking its samples into a surface
// made as the image loader makes it. Runs on any decoding thread; no shared
// state, no locking.
#include "gfx/PngReader.h"

#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/ImageUtil.h"
#include "gfx/SurfaceMaking.h"
#include "sys/core/SystemCalls.h"

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger pictures are declined: nothing here needs them, and the sizes below
// then stay far from overflowing.
constexpr Uint32 MAX_SIDE = 8192;
constexpr long long MAX_FILE = 1LL << 28;
// Deflate gives at most 1032 bytes for each byte it reads: a stream too short
// for the picture is declined before memory is taken for it (a few bytes
// could otherwise ask for a quarter of a gigabyte).
constexpr size_t MAX_INFLATE_RATIO = 1032;

enum ColourType { GREY = 0, RGB = 2, INDEXED = 3, GREY_ALPHA = 4, RGBA = 6 };

Uint32 bigEndian(const unsigned char* at)
{
    return Uint32(at[0]) << 24 | Uint32(at[1]) << 16 | Uint32(at[2]) << 8 | Uint32(at[3]);
}

// Reads a regular file of at most MAX_FILE bytes; anything else is declined.
bool readWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    FILE* file = open_file(path, "rb");
    if (file == nullptr)
        return false;
    FileStatus status;
    bool ok = open_file_status(file, status) && status.type == FileType::regular && status.size > 0
              && status.size <= MAX_FILE;
    if (ok) {
        bytes.resize(static_cast<size_t>(status.size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

// What the chunk walk found. The pointers lie in the file's bytes, the
// stream in the gathered IDAT bodies when there were several.
struct Picture {
    Uint32 width = 0;
    Uint32 height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    const unsigned char* palette = nullptr;  // 3 bytes an entry
    int paletteEntries = 0;
    const unsigned char* transparency = nullptr;  // the tRNS body
    Uint32 transparencyBytes = 0;
    const unsigned char* stream = nullptr;
    size_t streamBytes = 0;

    bool plainRgb() const
    {
        return colourType == RGB && depth == 8 && !interlaced && palette == nullptr && transparency == nullptr;
    }
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case RGB: return 3;
    case GREY_ALPHA: return 2;
    case RGBA: return 4;
    default: return 1;
    }
}

bool validDepth(int colourType, int depth)
{
    switch (colourType) {
    case GREY: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case INDEXED: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case RGB:
    case GREY_ALPHA:
    case RGBA: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Whether body is a header this reader takes: a known colour type and depth,
// standard compression and filtering, and sides within MAX_SIDE.
bool readHeader(const unsigned char* body, Uint32 length, Picture& picture)
{
    if (length != 13)
        return false;
    picture.width = bigEndian(body);
    picture.height = bigEndian(body + 4);
    picture.depth = body[8];
    picture.colourType = body[9];
    picture.interlaced = body[12] == 1;
    return picture.width > 0 && picture.height > 0 && picture.width <= MAX_SIDE && picture.height <= MAX_SIDE
           && validDepth(picture.colourType, picture.depth) && body[10] == 0 && body[11] == 0 && body[12] <= 1;
}

// A tRNS chunk of the length its colour type wants, after the palette it
// refers to; colour types with an alpha channel have none.
bool validTransparency(const Picture& picture, Uint32 length)
{
    switch (picture.colourType) {
    case GREY: return length == 2;
    case RGB: return length == 6;
    case INDEXED: return picture.palette != nullptr && length > 0 && length <= Uint32(picture.paletteEntries);
    default: return false;
    }
}

// Walks the chunks from the header to IEND, checking every checksum, the
// order of the critical chunks and the ancillary chunks this reader uses.
bool walkChunks(const std::vector<unsigned char>& file, std::vector<unsigned char>& gathered, Picture& picture)
{
    if (file.size() < 8 + 25 || std::memcmp(file.data(), SIGNATURE, 8) != 0)
        return false;
    // The compressed stream: used where it lies when the file has one IDAT
    // chunk (as the program's writer makes them), else gathered in scratch.
    gathered.clear();
    int chunks = 0;
    bool header = false, end = false;
    size_t at = 8;
    while (!end) {
        if (file.size() - at < 12)
            return false;
        const Uint32 length = bigEndian(&file[at]);
        if (length > file.size() - at - 12)
            return false;
        const unsigned char* type = &file[at + 4];
        const unsigned char* body = &file[at + 8];
        if (libdeflate_crc32(0, type, length + 4) != bigEndian(body + length))
            return false;
        auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (!header) {
            if (!is("IHDR") || !readHeader(body, length, picture))
                return false;
            header = true;
        } else if (is("IDAT")) {
            if (++chunks == 1) {
                picture.stream = body;
                picture.streamBytes = length;
            } else {
                if (chunks == 2)
                    gathered.assign(picture.stream, picture.stream + picture.streamBytes);
                gathered.insert(gathered.end(), body, body + length);
            }
        } else if (is("IEND")) {
            end = true;
        } else if (is("PLTE")) {
            // A palette of another colour type than INDEXED is only a
            // suggestion (RGB) or out of place (grey).
            if (picture.palette != nullptr || chunks > 0 || length == 0 || length % 3 != 0 || length > 3 * 256
                || picture.colourType == GREY || picture.colourType == GREY_ALPHA)
                return false;
            picture.palette = body;
            picture.paletteEntries = static_cast<int>(length / 3);
        } else if (is("tRNS")) {
            if (picture.transparency != nullptr || chunks > 0 || !validTransparency(picture, length))
                return false;
            picture.transparency = body;
            picture.transparencyBytes = length;
        } else if (!(type[0] & 0x20)) {
            return false;  // a critical chunk not known here
        }
        at += 12 + length;
    }
    if (chunks > 1) {
        picture.stream = gathered.data();
        picture.streamBytes = gathered.size();
    }
    if (picture.colourType == INDEXED && picture.palette == nullptr)
        return false;
    // More entries than the depth can index are dropped, as the image loader
    // (libpng) does.
    if (picture.colourType == INDEXED && picture.paletteEntries > 1 << picture.depth)
        picture.paletteEntries = 1 << picture.depth;
    return picture.streamBytes > 0;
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
bool unfilterRgbRow(unsigned char filter, const unsigned char* in, const Uint32* above, Uint32 width, Uint32* out)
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

// Reverses one row's filter in place, byte by byte: step is the distance to
// the byte of the pixel on the left, above the row before (null for the
// first row of a pass).
bool unfilterBytes(unsigned char filter, unsigned char* row, const unsigned char* above, size_t length, size_t step)
{
    auto left = [row, step](size_t i) { return i >= step ? int(row[i - step]) : 0; };
    auto up = [above](size_t i) { return above != nullptr ? int(above[i]) : 0; };
    auto upLeft = [above, step](size_t i) { return above != nullptr && i >= step ? int(above[i - step]) : 0; };
    switch (filter) {
    case 0: return true;
    case 1:
        for (size_t i = step; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - step]);
        return true;
    case 2:
        for (size_t i = 0; above != nullptr && i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + above[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + ((left(i) + up(i)) >> 1));
        return true;
    case 4:
        for (size_t i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + paeth(left(i), up(i), upLeft(i)));
        return true;
    default: return false;
    }
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the whole stream into exactly bytes bytes at out.
bool inflateExactly(const Picture& picture, unsigned char* out, size_t bytes)
{
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
    return inflater != nullptr
           && libdeflate_zlib_decompress(inflater.get(), picture.stream, picture.streamBytes, out, bytes, nullptr)
                  == LIBDEFLATE_SUCCESS;
}

SurfacePtr readPlainRgb(const Picture& picture)
{
    // The inflated rows go into the tail of the surface's own pixel memory
    // (4 bytes a pixel hold the 3 of a row plus its filter byte) and are
    // unfiltered into words front to back: the words of row y end before the
    // filtered bytes of row y + 1 begin, and within a row each pixel is read
    // before its word is written, so nothing not yet read is overwritten and
    // no frame-sized buffer is needed besides the surface itself.
    const Uint32 width = picture.width, height = picture.height;
    const size_t rowBytes = size_t(width) * 3;
    const size_t filteredBytes = (rowBytes + 1) * height;
    if (filteredBytes / MAX_INFLATE_RATIO > picture.streamBytes)
        return nullptr;
    SurfacePtr surface = createSurface(static_cast<int>(width), static_cast<int>(height), false);
    Uint32* words = static_cast<Uint32*>(surface->pixels);
    unsigned char* filtered = reinterpret_cast<unsigned char*>(words) + (size_t(width) * 4 * height - filteredBytes);
    bool ok = size_t(surface->pitch) == size_t(width) * 4 && inflateExactly(picture, filtered, filteredBytes);
    for (Uint32 y = 0; ok && y < height; ++y) {
        const unsigned char* in = filtered + y * (rowBytes + 1);
        ok = unfilterRgbRow(in[0], in + 1, y > 0 ? words + size_t(y - 1) * width : nullptr, width,
                            words + size_t(y) * width);
    }
    if (!ok)
        return nullptr;
    return surface;
}

// The pixel layouts the image loader (SDL_image 1.2 over libpng) makes, in
// libpng's byte order: samples of 16 bits keep their high byte, grey of 1, 2
// and 4 bits is scaled to 8 bits, palette indices of fewer bits get a byte
// each.
enum class Layout {
    INDICES,     // 8 bits an index, the file's palette; one fully transparent index is the colour key
    GREY_BYTES,  // 8 bits, a grey ramp for palette
    GREY_KEYED,  // grey with a transparency chunk: grey and alpha bytes, 16 bits
    RGB_BYTES,   // 24 bits; a transparency chunk is the colour key
    RGBA_BYTES,  // 32 bits with alpha: RGBA, grey with alpha, and a palette with translucency
};

// The colour key the loader takes from a palette's transparency: the index of
// its one fully transparent entry when every other entry is opaque (-1 when
// none is transparent); -2 when the entries need an alpha channel.
int paletteKey(const Picture& picture)
{
    int key = -1;
    for (Uint32 i = 0; i < picture.transparencyBytes; ++i) {
        const unsigned char alpha = picture.transparency[i];
        if (alpha == 0 && key < 0)
            key = static_cast<int>(i);
        else if (alpha != 255)
            return -2;
    }
    return key;
}

Layout layoutOf(const Picture& picture)
{
    switch (picture.colourType) {
    case GREY: return picture.transparency != nullptr ? Layout::GREY_KEYED : Layout::GREY_BYTES;
    case RGB: return Layout::RGB_BYTES;
    case INDEXED: return paletteKey(picture) == -2 ? Layout::RGBA_BYTES : Layout::INDICES;
    default: return Layout::RGBA_BYTES;
    }
}

// The surface as the loader makes it: its depth, its masks (in every layout
// but the palette's, byte 0 as red), the palette and the colour key.
SurfacePtr loaderSurface(const Picture& picture, Layout layout)
{
    const int bytes = layout == Layout::RGBA_BYTES   ? 4
                      : layout == Layout::RGB_BYTES  ? 3
                      : layout == Layout::GREY_KEYED ? 2
                                                     : 1;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    if (layout != Layout::INDICES) {
        const int shift = bytes == 4 ? 0 : 8;
        const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
        red = little ? 0x000000FF : 0xFF000000 >> shift;
        green = little ? 0x0000FF00 : 0x00FF0000 >> shift;
        blue = little ? 0x00FF0000 : 0x0000FF00 >> shift;
        alpha = bytes != 4 ? 0 : little ? 0xFF000000 : 0x000000FF;
    }
    SurfacePtr surface = makeSurface(SDL_SWSURFACE, static_cast<int>(picture.width), static_cast<int>(picture.height),
                                     8 * bytes, red, green, blue, alpha);
    SDL_Palette* palette = surface->format->palette;
    if (layout == Layout::GREY_BYTES && palette != nullptr) {
        palette->ncolors = 256;
        for (int i = 0; i < 256; ++i)
            palette->colors[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 0};
    } else if (layout == Layout::INDICES && palette != nullptr) {
        palette->ncolors = picture.paletteEntries;
        for (int i = 0; i < picture.paletteEntries; ++i) {
            const unsigned char* entry = picture.palette + 3 * i;
            palette->colors[i] = SDL_Color{entry[0], entry[1], entry[2], 0};
        }
    }
    if (layout == Layout::INDICES && paletteKey(picture) >= 0) {
        SDL_SetColorKey(surface.get(), SDL_SRCCOLORKEY, static_cast<Uint32>(paletteKey(picture)));
    } else if (layout == Layout::GREY_KEYED) {
        // The loader maps the key's red, green and blue, which a grey file's
        // key does not have: they are zero.
        SDL_SetColorKey(surface.get(), SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, 0, 0, 0));
    } else if (layout == Layout::RGB_BYTES && picture.transparency != nullptr) {
        // The key's samples cut to their low byte, as the loader does with
        // the samples of 16 bits.
        const unsigned char* key = picture.transparency;
        SDL_SetColorKey(surface.get(), SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, key[1], key[3], key[5]));
    }
    return surface;
}

// Unpacks one unfiltered row of a pass into the surface: sample by sample,
// each pixel to x0 + i * dx of surface row y. False when a palette index
// lies beyond the palette.
bool unpackRow(const Picture& picture, Layout layout, const unsigned char* row, Uint32 count, Uint32 x0, Uint32 dx,
               Uint8* out, int bytesPerPixel)
{
    const int depth = picture.depth;
    const int channels = channelsOf(picture.colourType);
    const unsigned maxSample = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    // The sample of channel c of pixel i, as stored.
    auto sample = [row, depth, channels](Uint32 i, int c) -> unsigned {
        const size_t n = size_t(i) * channels + c;
        if (depth == 16)
            return unsigned(row[2 * n]) << 8 | row[2 * n + 1];
        if (depth == 8)
            return row[n];
        const size_t bit = n * depth;
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    };
    // Its 8-bit value: the high byte of 16 bits, small greys scaled up.
    auto byte = [depth, maxSample](unsigned value) -> Uint8 {
        return static_cast<Uint8>(depth == 16 ? value >> 8 : depth == 8 ? value : value * 255 / maxSample);
    };
    const unsigned greyKey = picture.transparency != nullptr
                                 ? (unsigned(picture.transparency[0]) << 8 | picture.transparency[1]) & maxSample
                                 : 0;
    for (Uint32 i = 0; i < count; ++i) {
        Uint8* pixel = out + size_t(x0 + i * dx) * bytesPerPixel;
        if (picture.colourType == INDEXED) {
            const unsigned index = sample(i, 0);
            if (index >= unsigned(picture.paletteEntries))
                return false;
            if (layout == Layout::INDICES) {
                pixel[0] = static_cast<Uint8>(index);
                continue;
            }
            std::memcpy(pixel, picture.palette + 3 * index, 3);
            pixel[3] = index < picture.transparencyBytes ? picture.transparency[index] : 255;
            continue;
        }
        switch (layout) {
        case Layout::GREY_BYTES: pixel[0] = byte(sample(i, 0)); break;
        case Layout::GREY_KEYED:
            pixel[0] = byte(sample(i, 0));
            pixel[1] = sample(i, 0) == greyKey ? 0 : 255;
            break;
        case Layout::RGB_BYTES:
            for (int c = 0; c < 3; ++c)
                pixel[c] = byte(sample(i, c));
            break;
        default:
            if (picture.colourType == GREY_ALPHA) {
                pixel[0] = pixel[1] = pixel[2] = byte(sample(i, 0));
                pixel[3] = byte(sample(i, 1));
            } else {
                for (int c = 0; c < 4; ++c)
                    pixel[c] = byte(sample(i, c));
            }
            break;
        }
    }
    return true;
}

// A pass of the picture: its first pixel and the steps between its pixels.
struct Pass {
    Uint32 x0, y0, dx, dy;
};

constexpr Pass WHOLE[] = {{0, 0, 1, 1}};
constexpr Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

Uint32 passSide(Uint32 side, Uint32 start, Uint32 step)
{
    return side > start ? (side - start + step - 1) / step : 0;
}

SurfacePtr readAnyKind(const Picture& picture, std::vector<unsigned char>& rows)
{
    const Pass* passes = picture.interlaced ? ADAM7 : WHOLE;
    const int passCount = picture.interlaced ? 7 : 1;
    const size_t bitsPerPixel = size_t(channelsOf(picture.colourType)) * picture.depth;
    const size_t step = bitsPerPixel < 8 ? 1 : bitsPerPixel / 8;
    size_t total = 0;
    for (int p = 0; p < passCount; ++p) {
        const Uint32 width = passSide(picture.width, passes[p].x0, passes[p].dx);
        const Uint32 height = passSide(picture.height, passes[p].y0, passes[p].dy);
        if (width > 0)
            total += ((width * bitsPerPixel + 7) / 8 + 1) * height;
    }
    if (total / MAX_INFLATE_RATIO > picture.streamBytes)
        return nullptr;
    rows.resize(total);
    if (!inflateExactly(picture, rows.data(), total))
        return nullptr;
    const Layout layout = layoutOf(picture);
    SurfacePtr surface = loaderSurface(picture, layout);
    bool ok = true;
    unsigned char* row = rows.data();
    for (int p = 0; ok && p < passCount; ++p) {
        const Pass& pass = passes[p];
        const Uint32 width = passSide(picture.width, pass.x0, pass.dx);
        const Uint32 height = width > 0 ? passSide(picture.height, pass.y0, pass.dy) : 0;
        const size_t rowBytes = (width * bitsPerPixel + 7) / 8;
        const unsigned char* above = nullptr;
        for (Uint32 y = 0; ok && y < height; ++y) {
            ok = unfilterBytes(row[0], row + 1, above, rowBytes, step)
                 && unpackRow(picture, layout, row + 1, width, pass.x0, pass.dx,
                              static_cast<Uint8*>(surface->pixels) + size_t(pass.y0 + y * pass.dy) * surface->pitch,
                              surface->format->BytesPerPixel);
            above = row + 1;
            row += rowBytes + 1;
        }
    }
    if (!ok)
        return nullptr;
    return surface;
}

}  // namespace

SurfacePtr readPlainRgbPng(const char* path, PngScratch& scratch)
{
    Picture picture;
    if (!readWholeFile(path, scratch.file) || !walkChunks(scratch.file, scratch.compressed, picture)
        || !picture.plainRgb())
        return nullptr;
    return readPlainRgb(picture);
}

SurfacePtr readPng(const char* path, PngScratch& scratch)
{
    Picture picture;
    if (!readWholeFile(path, scratch.file) || !walkChunks(scratch.file, scratch.compressed, picture))
        return nullptr;
    return picture.plainRgb() ? readPlainRgb(picture) : readAnyKind(picture, scratch.rows);
}
