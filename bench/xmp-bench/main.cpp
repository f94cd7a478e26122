// xmp-bench: how many times faster than real time Debian's libxmp, a general
// purpose module player used here only as a measuring stick, renders the
// given modules at the program's output format (22050 Hz, 8-bit, mono).
//
//   xmp-bench [--interpolation nearest|linear] MODULE...
//
// Only the play loop is timed: loading the file and starting the player
// happen outside the clock, as in mod-bench. Each module is played to its
// end (libxmp's first loop back, or at most 600 s of audio; the 8-bit
// buffers hold one byte per sample), at least five times and until a second
// of work is measured; one line per module, in mod-bench's form, gives
// the fastest play.
#include <xmp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int FREQUENCY = 22050;
constexpr long MAX_SECONDS = 600;
constexpr double MIN_SECONDS = 1.0;
constexpr int MIN_PLAYS = 5;

struct Result {
    double audioSeconds;
    double wallSeconds;
};

bool measure(const char* path, int interpolation, Result& result)
{
    xmp_context context = xmp_create_context();
    if (xmp_load_module(context, const_cast<char*>(path)) != 0) {
        xmp_free_context(context);
        return false;
    }
    double total = 0;
    int plays = 0;
    result = {};
    do {
        if (xmp_start_player(context, FREQUENCY, XMP_FORMAT_8BIT | XMP_FORMAT_MONO) != 0)
            break;
        xmp_set_player(context, XMP_PLAYER_INTERP, interpolation);
        xmp_frame_info info;
        long played = 0;
        const auto started = std::chrono::steady_clock::now();
        while (played < MAX_SECONDS * FREQUENCY && xmp_play_frame(context) == 0) {
            xmp_get_frame_info(context, &info);
            if (info.loop_count > 0)
                break;
            played += info.buffer_size;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        xmp_end_player(context);
        if (played == 0)
            break;
        const double audioSeconds = static_cast<double>(played) / FREQUENCY;
        if (plays == 0 || audioSeconds * result.wallSeconds > result.audioSeconds * wall)
            result = {audioSeconds, wall};
        total += wall;
        ++plays;
    } while (total < MIN_SECONDS || plays < MIN_PLAYS);
    xmp_release_module(context);
    xmp_free_context(context);
    return plays > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int interpolation = XMP_INTERP_NEAREST;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--interpolation") == 0) {
        first = 3;
        if (std::strcmp(argv[2], "linear") == 0)
            interpolation = XMP_INTERP_LINEAR;
        else if (std::strcmp(argv[2], "nearest") != 0)
            first = argc;
    }
    if (first >= argc || argv[first][0] == '-') {
        std::fprintf(stderr, "usage: xmp-bench [--interpolation nearest|linear] MODULE...\n");
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        Result r = {};
        if (!measure(argv[i], interpolation, r)) {
            std::fprintf(stderr, "xmp-bench: cannot play %s\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("%s: %.1f s of audio in %.3f s: %.0fx real time\n", argv[i], r.audioSeconds, r.wallSeconds,
                    r.audioSeconds / r.wallSeconds);
    }
    return status;
}
