// intro-preview: the animated PNG it writes, read back chunk by chunk (order,
// checksums, sequence numbers, delays, the halved pixels of every frame), and
// its errors, on tiny frames written in the test.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/PngWriter.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A chunk as chunksOf hands it on: the length and checksum are used up there, so an fdAT chunk's
// data still begins with its sequence number.
struct Chunk {
    std::string type;
    Bytes data;
};

// Big-endian, as PNG stores its integers: 00 00 0B B8 gives 11 * 256 + 184 = 3000. Nothing is
// bounds-checked, so the caller makes sure that four bytes follow the offset. Each byte is widened
// before its shift, which keeps a top byte of 0x80 or more out of a sign bit.
uint32_t wordAt(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The chunks of a PNG file; a bad signature, length or checksum fails the test.
std::vector<Chunk> chunksOf(const std::string& file)
{
    const Bytes bytes(file.begin(), file.end());
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<Chunk> chunks;
    if (bytes.size() < 8 || !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    // A chunk is length, type, data and checksum, so it takes 12 bytes besides its data: an IHDR
    // with 13 bytes at offset 8 puts the next chunk at 33.
    for (size_t at = 8; at < bytes.size();) {
        // The order of the two tests matters: the first makes sure the length field itself can be
        // read before wordAt touches it.
        if (at + 12 > bytes.size() || at + 12 + wordAt(bytes, at) > bytes.size()) {
            ADD_FAILURE() << "chunk at byte " << at << " runs past the end";
            break;
        }
        const size_t length = wordAt(bytes, at);
        // The checksum covers the type and the data but not the length field, hence the start at
        // byte 4 and the 4 extra bytes.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4)));
        Chunk chunk{std::string(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8),
                    Bytes(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + length))};
        // An EXPECT, since a function that returns a value cannot use ASSERT; the chunk is kept
        // even after a mismatch, so the caller can still compare the list of types.
        EXPECT_EQ(wordAt(bytes, at + 8 + length), crc) << "checksum of " << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

// Inflates and unfilters 8-bit RGB rows (every filter type PNG defines).
Bytes pixelsOf(const Bytes& compressed, int width, int height)
{
    // Three bytes a pixel. In the inflated data each row has one filter byte in front, so a 2 x 1
    // image has a stride of 6 and 7 raw bytes.
    const size_t stride = size_t(width) * 3;
    Bytes raw((stride + 1) * size_t(height));
    uLongf size = static_cast<uLongf>(raw.size());
    // The size goes in as the room available and comes out as the bytes written. Too much data
    // makes uncompress fail; too little passes here and is caught by the comparison below.
    EXPECT_EQ(Z_OK, uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())));
    EXPECT_EQ(raw.size(), size_t(size));
    Bytes pixels(stride * size_t(height));
    for (size_t y = 0; y < size_t(height); ++y) {
        const int filter = raw[y * (stride + 1)];
        for (size_t x = 0; x < stride; ++x) {
            // The neighbours to the left, above and above left, taken from pixels already rebuilt;
            // those outside the image count as 0. The step of 3 reaches the same colour channel of
            // the previous pixel.
            const int a = x >= 3 ? pixels[y * stride + x - 3] : 0;
            const int b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const int c = x >= 3 && y > 0 ? pixels[(y - 1) * stride + x - 3] : 0;
            int predicted = 0;
            switch (filter) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            // Paeth: the neighbour nearest to a + b - c, ties going to a, then b, so the order of
            // the comparisons counts. With a = 10, b = 20, c = 15 the estimate is 15 and c is
            // taken.
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: break;
            }
            // The cast keeps the sum modulo 256, as PNG filters require: a raw 250 on a prediction
            // of 10 gives 4.
            pixels[y * stride + x] = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + x] + predicted);
        }
    }
    return pixels;
}

// A 4 x 2 frame whose 2 x 2 blocks average to the two given grey levels, so
// that the halved frame is exactly known.
std::string writeFrame(const TempDir& dir, const std::string& name, int left, int right, int width = 4)
{
    Bytes rgb;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = x < 2 ? left : right;
            // For a level of 40 the block is 30, 50 over 50, 30: the mean is 40, while a tool that
            // just dropped pixels would give 30 or 50. With the channel offset of 0 to 2, a level
            // must lie between 10 and 243, or the bytes wrap.
            const int spread = (x + y) % 2 == 0 ? -10 : 10;  // the block mean stays the level
            for (int c = 0; c < 3; ++c)
                rgb.push_back(static_cast<unsigned char>(level + spread + c));
        }
    }
    const std::string path = dir.file(name);
    PngWriter().writeRgb(width, 2, rgb.data(), path.c_str());
    return path;
}

// Runs the tool with the given arguments and waits for it. The callers check exited() before they
// trust the exit status.
std::unique_ptr<ChildProcess> runTool(const std::vector<std::string>& arguments)
{
    auto child = std::make_unique<ChildProcess>([&arguments] {
        std::vector<char*> argv{const_cast<char*>("intro-preview")};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(QB_INTRO_PREVIEW, argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stream flushes
        // inherited from the test program, and 127 differs from every status the tests expect.
        _exit(127);
    });
    EXPECT_TRUE(child->wait(60000)) << "intro-preview did not finish";
    return child;
}

TEST(IntroPreview, WritesEveryFrameHalvedWithItsDelay)
{
    TempDir dir;
    const std::string first = writeFrame(dir, "a.png", 40, 200);
    const std::string second = writeFrame(dir, "b.png", 120, 20);
    const std::string out = dir.file("preview.png");
    const auto child = runTool({out, first + ":150", second + ":3000"});
    ASSERT_TRUE(child->exited());
    ASSERT_EQ(0, child->exit_status()) << child->err();
    EXPECT_EQ("", child->err());

    const std::vector<Chunk> chunks = chunksOf(read_file(out));
    std::vector<std::string> types;
    for (const Chunk& chunk : chunks)
        types.push_back(chunk.type);
    // An ASSERT, because the checks below index into chunks by these positions. The first frame's
    // pixels travel in IDAT, the later one's in fdAT.
    ASSERT_EQ((std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "IEND"}), types);

    const Bytes& header = chunks[0].data;
    EXPECT_EQ(2u, wordAt(header, 0));
    EXPECT_EQ(1u, wordAt(header, 4));
    EXPECT_EQ(8, header[8]) << "bit depth";
    EXPECT_EQ(2, header[9]) << "colour type RGB";
    EXPECT_EQ(2u, wordAt(chunks[1].data, 0)) << "frames";
    EXPECT_EQ(0u, wordAt(chunks[1].data, 4)) << "plays: for ever";

    struct Expected {
        size_t control;
        uint32_t sequence;
        unsigned delayMs;
        int left, right;
    };
    // fcTL and fdAT share one sequence counter and IDAT has no number, so the two controls carry 0
    // and 1 and the fdAT carries 2.
    const Expected frames[] = {{2, 0, 150, 40, 200}, {4, 1, 3000, 120, 20}};
    for (const Expected& frame : frames) {
        const Bytes& control = chunks[frame.control].data;
        // Five 32-bit words, two 16-bit delay numbers and two single bytes make 26; the offsets
        // read below rely on it.
        ASSERT_EQ(26u, control.size());
        EXPECT_EQ(frame.sequence, wordAt(control, 0));
        EXPECT_EQ(2u, wordAt(control, 4)) << "width";
        EXPECT_EQ(1u, wordAt(control, 8)) << "height";
        EXPECT_EQ(0u, wordAt(control, 12)) << "x offset";
        EXPECT_EQ(0u, wordAt(control, 16)) << "y offset";
        // The delay is a fraction of a second, and with 1000 as its denominator the numerator is
        // the milliseconds given on the command line.
        EXPECT_EQ(frame.delayMs, unsigned(control[20] << 8 | control[21]));
        EXPECT_EQ(1000u, unsigned(control[22] << 8 | control[23]));
        EXPECT_EQ(0, control[24]) << "dispose";
        EXPECT_EQ(0, control[25]) << "blend";
    }
    Bytes secondData = chunks[5].data;
    ASSERT_GT(secondData.size(), 4u);
    EXPECT_EQ(2u, wordAt(secondData, 0)) << "fdAT sequence follows its fcTL";
    // Behind the sequence number lies the plain zlib stream, which is what pixelsOf takes.
    secondData.erase(secondData.begin(), secondData.begin() + 4);
    const Bytes expectedFirst = {40, 41, 42, 200, 201, 202};
    const Bytes expectedSecond = {120, 121, 122, 20, 21, 22};
    EXPECT_EQ(expectedFirst, pixelsOf(chunks[3].data, 2, 1));
    EXPECT_EQ(expectedSecond, pixelsOf(secondData, 2, 1));

    // The same frames give the same bytes.
    const std::string again = dir.file("again.png");
    ASSERT_EQ(0, runTool({again, first + ":150", second + ":3000"})->exit_status());
    EXPECT_TRUE(read_file(out) == read_file(again));
}

struct BadCall {
    std::string name;
    std::vector<std::string> arguments;  // "@" stands for the temporary directory
    // 2 when the command line is refused, 1 when a frame or the output file fails.
    int status;
    std::string message;  // what stderr contains ("@" likewise)
};

using case_rows::operator<<;

class IntroPreviewErrors : public testing::TestWithParam<BadCall> {};

TEST_P(IntroPreviewErrors, ReportsAndLeavesNoOutput)
{
    const BadCall& c = GetParam();
    TempDir dir;
    writeFrame(dir, "a.png", 40, 200);
    writeFrame(dir, "wide.png", 40, 200, 6);
    dir.write_file("text.png", "not a picture");
    auto expand = [&dir](std::string text) {
        // The search goes on behind the inserted path, so an "@" within the path itself is not
        // expanded again.
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.path().size()))
            text.replace(at, 1, dir.path());
        return text;
    };
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments)
        arguments.push_back(expand(a));
    const auto child = runTool(arguments);
    ASSERT_TRUE(child->exited());
    EXPECT_EQ(c.status, child->exit_status());
    EXPECT_NE(std::string::npos, child->err().find(expand(c.message))) << child->err();
    EXPECT_EQ("", read_file(dir.file("out.png")));
    // An empty file would also read as "", so only this check shows that none was created.
    EXPECT_NE(0, access(dir.file("out.png").c_str(), F_OK)) << "an output file was left behind";
}

const std::string USAGE = "usage: intro-preview OUT.png FRAME.png:MS [FRAME.png:MS ...]\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, IntroPreviewErrors, testing::Values(
    BadCall{"no_frames",        {"@/out.png"},                             2, USAGE},
    BadCall{"no_delay",         {"@/out.png", "@/a.png"},                  2, USAGE},
    BadCall{"zero_delay",       {"@/out.png", "@/a.png:0"},                2, USAGE},
    BadCall{"delay_too_long",   {"@/out.png", "@/a.png:65536"},            2, USAGE},
    BadCall{"delay_not_number", {"@/out.png", "@/a.png:1s"},               2, USAGE},
    BadCall{"missing_frame",    {"@/out.png", "@/a.png:100", "@/gone.png:100"}, 1,
            "** Error: (ImageFrame)::load: cannot load \"@/gone.png\""},
    BadCall{"not_a_picture",    {"@/out.png", "@/text.png:100"},           1,
            "cannot load \"@/text.png\""},
    BadCall{"sizes_differ",     {"@/out.png", "@/a.png:100", "@/wide.png:100"}, 1,
            "\"@/wide.png\" is 6x2, unlike the first frame"},
    BadCall{"output_unwritable", {"@/no/such/dir/out.png", "@/a.png:100"},  1,
            "cannot write \"@/no/such/dir/out.png\""}),
    CaseName());
// clang-format on

}  // namespace
