// png-seeds DIR: writes the seed corpus of the PNG fuzz target. Plain RGB
// pictures of several sizes come from the program's own writer; from them it
// builds the variants the fast reader must handle or decline: every row
// filter (also in stored deflate blocks), the stream split over many IDAT chunks, ancillary chunks before,
// between and after them, the other colour types, depths and interlacing it
// hands over to the image loader (which the full reader reads), and damaged
// endings. Nothing binary is kept
// in the repository. Runs on the main thread only.
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/PngWriter.h"

namespace {

using Bytes = std::string;

struct Chunk {
    Bytes type;
    Bytes data;
};

// A picture's raw samples: width x height pixels of the given channels and
// bytes per sample, rows top first, unfiltered.
struct Raster {
    int width, height, channels, sampleBytes;
    Bytes samples;

    size_t rowBytes() const { return size_t(width) * channels * sampleBytes; }
};

Raster pattern(int width, int height, int channels, int sampleBytes)
{
    Raster raster{width, height, channels, sampleBytes, Bytes()};
    for (size_t i = 0; i < raster.rowBytes() * height; ++i)
        raster.samples += static_cast<char>((i * 37 + i / 5 * 11) & 0xFF);
    return raster;
}

Bytes bigEndian(uLong value)
{
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

Bytes assemble(const std::vector<Chunk>& chunks)
{
    Bytes file("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk& chunk : chunks) {
        const Bytes typed = chunk.type + chunk.data;
        file += bigEndian(chunk.data.size()) + typed
                + bigEndian(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    }
    return file;
}

std::vector<Chunk> parse(const Bytes& file)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(static_cast<unsigned char>(file[at])) << 24
                              | size_t(static_cast<unsigned char>(file[at + 1])) << 16
                              | size_t(static_cast<unsigned char>(file[at + 2])) << 8
                              | size_t(static_cast<unsigned char>(file[at + 3]));
        chunks.push_back({file.substr(at + 4, 4), file.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

Bytes header(const Raster& raster, int colourType, int interlace)
{
    return bigEndian(static_cast<uLong>(raster.width)) + bigEndian(static_cast<uLong>(raster.height))
           + static_cast<char>(raster.sampleBytes * 8) + static_cast<char>(colourType) + Bytes(2, '\0')
           + static_cast<char>(interlace);
}

int predictor(int filter, int left, int up, int upLeft)
{
    switch (filter) {
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) / 2;
    case 4: {
        const int p = left + up - upLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
    }
    default: return 0;
    }
}

// Filters rows of rowBytes bytes (bpp bytes a pixel) with filterOf(row).
template <typename FilterOf>
Bytes filterRows(const Bytes& rows, size_t rowBytes, int bpp, FilterOf filterOf)
{
    Bytes out;
    const size_t count = rowBytes == 0 ? 0 : rows.size() / rowBytes;
    for (size_t y = 0; y < count; ++y) {
        const int filter = filterOf(y);
        out += static_cast<char>(filter);
        auto at = [&](size_t row, size_t x) { return static_cast<unsigned char>(rows[row * rowBytes + x]); };
        for (size_t x = 0; x < rowBytes; ++x) {
            const int left = x >= size_t(bpp) ? at(y, x - bpp) : 0;
            const int up = y > 0 ? at(y - 1, x) : 0;
            const int upLeft = y > 0 && x >= size_t(bpp) ? at(y - 1, x - bpp) : 0;
            out += static_cast<char>((at(y, x) - predictor(filter, left, up, upLeft)) & 0xFF);
        }
    }
    return out;
}

// Level 0 gives stored blocks: the filter bytes and samples stand in the
// file as they are, where mutations reach them directly.
Bytes deflated(const Bytes& data, int level = 9)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

// The seven passes of Adam7 interlacing: first column and row, then steps.
constexpr int ADAM7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

Bytes interlacedStream(const Raster& raster)
{
    const int bpp = raster.channels * raster.sampleBytes;
    Bytes stream;
    for (const auto& pass : ADAM7) {
        Bytes rows;
        size_t rowBytes = 0;
        for (int y = pass[1]; y < raster.height; y += pass[3]) {
            Bytes row;
            for (int x = pass[0]; x < raster.width; x += pass[2])
                row += raster.samples.substr(y * raster.rowBytes() + size_t(x) * bpp, size_t(bpp));
            rowBytes = row.size();
            rows += row;
        }
        if (rowBytes > 0)
            stream += filterRows(rows, rowBytes, bpp, [](size_t y) { return int(y % 5); });
    }
    return stream;
}

// A whole file of the raster in the given colour type, every row with the
// filter filterOf(row), extra chunks placed before IDAT.
template <typename FilterOf>
Bytes encode(const Raster& raster, int colourType, FilterOf filterOf, const std::vector<Chunk>& before = {},
             int level = 9)
{
    std::vector<Chunk> chunks{{"IHDR", header(raster, colourType, 0)}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    const Bytes stream = filterRows(raster.samples, raster.rowBytes(), raster.channels * raster.sampleBytes, filterOf);
    chunks.push_back({"IDAT", deflated(stream, level)});
    chunks.push_back({"IEND", ""});
    return assemble(chunks);
}

// A picture of samples below a byte (indices below 3, so that they fit the
// seeds' palette): rows of packed pattern bytes, filtered with up.
Bytes packed(int width, int height, int depth, int colourType, const std::vector<Chunk>& before)
{
    Raster bytes = pattern((width * depth + 7) / 8, height, 1, 1);
    for (char& byte : bytes.samples)
        byte = static_cast<char>(byte & (depth == 1 ? 0xFF : depth == 2 ? 0x55 : 0x11));
    Bytes head = header(Raster{width, height, 1, 1, Bytes()}, colourType, 0);
    head[8] = static_cast<char>(depth);
    std::vector<Chunk> chunks{{"IHDR", head}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({"IDAT", deflated(filterRows(bytes.samples, bytes.rowBytes(), 1, [](size_t) { return 2; }))});
    chunks.push_back({"IEND", ""});
    return assemble(chunks);
}

class Corpus {
public:
    explicit Corpus(std::string directory) : _directory(std::move(directory)) {}

    bool add(const Bytes& bytes)
    {
        const std::string path = _directory + "/seed-" + std::to_string(_count++);
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        out.close();
        if (out)
            return true;
        std::fprintf(stderr, "png-seeds: cannot write %s\n", path.c_str());
        return false;
    }

    // Writes the picture with the program's writer and returns its bytes.
    Bytes written(const Raster& raster)
    {
        const std::string path = _directory + "/seed-" + std::to_string(_count++);
        PngWriter().writeRgb(raster.width, raster.height, reinterpret_cast<const unsigned char*>(raster.samples.data()),
                             MyString(path.c_str()));
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string _directory;
    int _count = 0;
};

bool writeSeeds(Corpus& corpus)
{
    bool ok = true;
    for (const auto& size : {std::pair<int, int>{1, 1}, {2, 3}, {7, 5}, {33, 4}, {3, 40}})
        ok = !corpus.written(pattern(size.first, size.second, 3, 1)).empty() && ok;

    const Raster rgb = pattern(9, 6, 3, 1);
    for (int filter = 0; filter <= 4; ++filter)
        ok = corpus.add(encode(rgb, 2, [filter](size_t) { return filter; })) && ok;
    auto mixed = [](size_t y) { return int(y % 5); };
    ok = corpus.add(encode(rgb, 2, mixed)) && ok;
    ok = corpus.add(encode(rgb, 2, mixed, {}, 0)) && ok;
    ok = corpus.add(encode(pattern(2, 2, 3, 1), 2, mixed, {}, 0)) && ok;
    ok = corpus.add(encode(pattern(20, 15, 3, 1), 2, mixed, {}, 0)) && ok;

    // Chunk orders: the writer's stream in small IDAT chunks, ancillary
    // chunks around and between them, data after the end.
    const std::vector<Chunk> own = parse(corpus.written(rgb));
    const Chunk text{"tEXt", Bytes("Comment\0seed", 12)};
    const Chunk gamma{"gAMA", bigEndian(45455)};
    std::vector<Chunk> split{own.front(), gamma};
    const Bytes& stream = own[1].data;
    for (size_t at = 0; at < stream.size(); at += 7) {
        split.push_back({"IDAT", stream.substr(at, 7)});
        if (at == 14)
            split.push_back(text);
    }
    split.push_back(text);
    split.push_back({"IEND", ""});
    ok = corpus.add(assemble(split)) && ok;
    ok = corpus.add(assemble(own) + "trailing bytes") && ok;
    ok = corpus.add(assemble(own).substr(0, assemble(own).size() - 12)) && ok;

    // What the reader declines and the loader reads.
    const Chunk palette{"PLTE", Bytes("\0\0\0\xff\xff\xff\x80\x40\x20", 9)};
    const Chunk key{"tRNS", Bytes("\0\1\0\2\0\3", 6)};
    auto up = [](size_t) { return 2; };
    ok = corpus.add(encode(rgb, 2, up, {key})) && ok;
    ok = corpus.add(encode(rgb, 2, up, {palette})) && ok;
    ok = corpus.add(encode(pattern(9, 6, 4, 1), 6, up)) && ok;
    ok = corpus.add(encode(pattern(9, 6, 1, 1), 0, up)) && ok;
    ok = corpus.add(encode(pattern(9, 6, 2, 1), 4, up)) && ok;
    ok = corpus.add(encode(pattern(9, 6, 3, 2), 2, up)) && ok;
    Raster indexed = pattern(9, 6, 1, 1);
    for (char& index : indexed.samples)
        index = static_cast<char>(static_cast<unsigned char>(index) % 3);
    ok = corpus.add(encode(indexed, 3, up, {palette})) && ok;
    ok = corpus.add(assemble({{"IHDR", header(rgb, 2, 1)}, {"IDAT", deflated(interlacedStream(rgb))}, {"IEND", ""}}))
         && ok;

    // What the full reader gives as the loader would: transparency of grey
    // and palette pictures, depths below a byte, interlaced palettes.
    const Chunk greyKey{"tRNS", Bytes("\0\x25", 2)};
    const Chunk translucent{"tRNS", Bytes("\xff\x80", 2)};
    const Chunk oneTransparent{"tRNS", Bytes("\xff\0", 2)};
    ok = corpus.add(encode(pattern(9, 6, 1, 1), 0, up, {greyKey})) && ok;
    ok = corpus.add(encode(indexed, 3, up, {palette, translucent})) && ok;
    ok = corpus.add(encode(indexed, 3, up, {palette, oneTransparent})) && ok;
    for (int depth : {1, 2, 4}) {
        ok = corpus.add(packed(9, 6, depth, 0, {})) && ok;
        ok = corpus.add(packed(9, 6, depth, 3, {palette})) && ok;
    }
    ok = corpus.add(assemble(
             {{"IHDR", header(indexed, 3, 1)}, palette, {"IDAT", deflated(interlacedStream(indexed))}, {"IEND", ""}}))
         && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: png-seeds DIR\n");
        return 2;
    }
    if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "png-seeds: cannot make %s\n", argv[1]);
        return 1;
    }
    Corpus corpus(argv[1]);
    try {
        return writeSeeds(corpus) ? 0 : 1;
    } catch (const Abortable::Cause& cause) {
        std::fprintf(stderr, "** Error: %s\n", cause.what());
        return 1;
    }
}
