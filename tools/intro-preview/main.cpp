// intro-preview: joins frames written by the capture tool into one animated
// PNG at half their size, each shown for the given milliseconds and the whole
// looping for ever: the README's preview of the intro (script/preview).
//
//   intro-preview OUT.png FRAME.png:MS [FRAME.png:MS ...]
//
// Each frame is reduced (the mean of every 2 x 2 block), written through the
// program's PngWriter, and its compressed picture data carried over into the
// animation's frame chunks, so the bytes depend on the frames and times only.
// All frames must be of one size. Errors are reported as "** Error: ..." with
// status 1 and no output file left behind; bad arguments get the usage text
// and status 2. Single-threaded; no locking.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/ImageFrame.h"
#include "gfx/PngWriter.h"
#include "sys/util/FilePath.h"

namespace {

const char* const USAGE = "usage: intro-preview OUT.png FRAME.png:MS [FRAME.png:MS ...]\n";

struct FrameArgument {
    std::string path;
    unsigned delayMs;
};

[[noreturn]] void usage()
{
    std::fputs(USAGE, stderr);
    std::exit(2);
}

// "path:ms" with 1 <= ms <= 65535, the largest delay a frame chunk holds.
FrameArgument parseFrame(const std::string& argument)
{
    const size_t colon = argument.rfind(':');
    if (colon == std::string::npos || colon == 0)
        usage();
    const std::string ms = argument.substr(colon + 1);
    if (ms.empty() || ms.size() > 5 || ms.find_first_not_of("0123456789") != std::string::npos)
        usage();
    const unsigned long delay = std::stoul(ms);
    if (delay == 0 || delay > 65535)
        usage();
    return {argument.substr(0, colon), static_cast<unsigned>(delay)};
}

using Bytes = std::vector<unsigned char>;

void putWord(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putHalf(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

uint32_t wordAt(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

void putChunk(Bytes& out, const char* type, const Bytes& data)
{
    putWord(out, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putWord(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// One picture as PngWriter encodes it: its header fields and its compressed data.
struct Encoded {
    Bytes header;
    Bytes data;
};

class PreviewMaker : public Abortable {
public:
    PreviewMaker() : Abortable("") {}
    const MyString& class_name() const override
    {
        static const MyString name("PreviewMaker");
        return name;
    }

    // Loads the frame and returns it at half size as rows of R, G, B bytes.
    Bytes halvedFrame(const std::string& path, int& width, int& height)
    {
        enter("halvedFrame", __FILE__, __LINE__);
        ImageFrame frame;
        frame.load(path.c_str());
        SDL_Surface* surface = frame.data();
        if (surface->w < 2 || surface->h < 2)
            raise_error("%q is too small to halve", path.c_str());
        if (width != 0 && (surface->w / 2 != width || surface->h / 2 != height))
            raise_error("%q is %dx%d, unlike the first frame", path.c_str(), MyString(surface->w),
                        MyString(surface->h));
        width = surface->w / 2;
        height = surface->h / 2;
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        Bytes rgb;
        rgb.reserve(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    Uint8 channel[3];
                    const Uint32 pixel = pixelAt(surface, 2 * x + (k & 1), 2 * y + (k >> 1));
                    SDL_GetRGB(pixel, surface->format, &channel[0], &channel[1], &channel[2]);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += channel[c];
                }
                for (int c = 0; c < 3; ++c)
                    rgb.push_back(static_cast<unsigned char>((sum[c] + 2) / 4));
            }
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        leave(__FILE__, __LINE__);
        return rgb;
    }

    // The picture through PngWriter, by way of a temporary file.
    Encoded encoded(int width, int height, const Bytes& rgb)
    {
        enter("encoded", __FILE__, __LINE__);
        const char* directory = std::getenv("TMPDIR");
        std::string name = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp")
                           + "/intro-preview-XXXXXX";
        const int descriptor = mkstemp(&name[0]);
        if (descriptor < 0)
            raise_error("cannot make a temporary file in %q: %s", MyString::directory_part(name.c_str()),
                        system_error_text());
        close(descriptor);
        int count = 0;
        char* contents = nullptr;
        try {
            PngWriter().writeRgb(width, height, rgb.data(), name.c_str());
            contents = FilePath(name.c_str()).read_contents(count, 0);
        } catch (const Cause&) {
            unlink(name.c_str());
            throw;
        }
        unlink(name.c_str());
        const Bytes png(contents, contents + (count > 0 ? count : 0));
        delete[] contents;
        Encoded result;
        for (size_t at = 8; at + 12 <= png.size();) {
            const size_t length = wordAt(png, at);
            if (at + 12 + length > png.size())
                break;
            const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
            const auto data = png.begin() + long(at) + 8;
            if (type == "IHDR")
                result.header.assign(data, data + long(length));
            else if (type == "IDAT")
                result.data.insert(result.data.end(), data, data + long(length));
            at += 12 + length;
        }
        if (result.header.size() != 13 || result.data.empty())
            raise_error("cannot read back the picture written to %q", name.c_str());
        leave(__FILE__, __LINE__);
        return result;
    }

    void write(const std::string& out, const std::vector<FrameArgument>& frames)
    {
        enter("write", __FILE__, __LINE__);
        int width = 0, height = 0;
        Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        uint32_t sequence = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Bytes rgb = halvedFrame(frames[i].path, width, height);
            const Encoded picture = encoded(width, height, rgb);
            if (i == 0) {
                putChunk(file, "IHDR", picture.header);
                Bytes control;
                putWord(control, static_cast<uint32_t>(frames.size()));
                putWord(control, 0);  // plays: for ever
                putChunk(file, "acTL", control);
            }
            Bytes control;
            putWord(control, sequence++);
            putWord(control, static_cast<uint32_t>(width));
            putWord(control, static_cast<uint32_t>(height));
            putWord(control, 0);
            putWord(control, 0);
            putHalf(control, frames[i].delayMs);
            putHalf(control, 1000);
            control.push_back(0);  // dispose: none; every frame covers the whole picture
            control.push_back(0);  // blend: source
            putChunk(file, "fcTL", control);
            if (i == 0) {
                // The first frame is also the still picture of readers without animation.
                putChunk(file, "IDAT", picture.data);
            } else {
                Bytes data;
                putWord(data, sequence++);
                data.insert(data.end(), picture.data.begin(), picture.data.end());
                putChunk(file, "fdAT", data);
            }
        }
        putChunk(file, "IEND", Bytes());
        const FilePath target(out.c_str());
        if (target.write_contents(static_cast<int>(file.size()), reinterpret_cast<const char*>(file.data()))
            != static_cast<int>(file.size())) {
            if (target.exists() && !target.is_directory())
                target.remove();
            raise_error("cannot write %q", out.c_str());
        }
        leave(__FILE__, __LINE__);
    }

private:
    static Uint32 pixelAt(SDL_Surface* surface, int x, int y)
    {
        const int bytes = surface->format->BytesPerPixel;
        const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
        switch (bytes) {
        case 1: return *at;
        case 2: return *reinterpret_cast<const Uint16*>(at);
        case 3:
            return SDL_BYTEORDER == SDL_LIL_ENDIAN ? Uint32(at[0]) | Uint32(at[1]) << 8 | Uint32(at[2]) << 16
                                                   : Uint32(at[0]) << 16 | Uint32(at[1]) << 8 | Uint32(at[2]);
        default: return *reinterpret_cast<const Uint32*>(at);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        usage();
    std::vector<FrameArgument> frames;
    for (int i = 2; i < argc; ++i)
        frames.push_back(parseFrame(argv[i]));
    PreviewMaker maker;
    try {
        maker.write(argv[1], frames);
    } catch (const Abortable::Cause& cause) {
        maker.handle_error(cause, false);
        return 1;
    }
    return 0;
}
