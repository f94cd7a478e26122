// format-bench: how many messages per second the framework's formatter makes,
// for a few formats of the kinds the program and its library write (an error
// about a file, a count in a trace line, a width-padded listing, a warning
// with several arguments) and for one long text, where a formatter that grows
// its result a character at a time copies quadratically. Each figure is the
// best of several runs.
//     format-bench [SECONDS_PER_FORMAT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sys/core/MyString.h"

namespace {

constexpr int RUNS = 3;

struct Case {
    const char* label;
    MyString format;
    MyString a0, a1, a2;
};

// Formats as many messages as fit in the time; returns messages per second.
double rate(const Case& c, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long made = 0;
    std::size_t total = 0;  // kept, so that the loop is not optimised away
    double elapsed = 0;
    do {
        for (int i = 0; i < 64; ++i)
            total += static_cast<std::size_t>(format_message(c.format, c.a0, c.a1, c.a2).size());
        made += 64;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    if (total == 0)
        std::printf("(no output)\n");
    return static_cast<double>(made) / elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.3;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: format-bench [SECONDS_PER_FORMAT]\n");
        return 2;
    }
    const std::string longText(4000, 'x');
    const Case cases[] = {
        {"file error", "cannot load %q", "images/intro/stars/permanent/frame-17.png", "", ""},
        {"trace count", "%d image files found", "24", "", ""},
        {
            "warning, 3 args",
            "Can't play music file %s: broken condition %q (%d)",
            "vorkel.mod",
            "the header is shorter than 1084 bytes",
            "31",
        },
        {
            "width listing",
            "%-24s|%8s|%X",
            "AnimatedSequence",
            "load",
            "3054",
        },
        {"long text 4000", MyString(longText.c_str()) + " %s", "end", "", ""},
    };
    std::printf("Formatter speed, messages per second (best of %d runs of %.1f s)\n", RUNS, seconds);
    for (const Case& c : cases) {
        double best = 0;
        for (int run = 0; run < RUNS; ++run) {
            const double r = rate(c, seconds);
            if (r > best)
                best = r;
        }
        std::printf("%-18s %12.0f\n", c.label, best);
    }
    return 0;
}
