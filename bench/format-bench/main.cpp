// format-bench: how many messages per second the framework's formatter makes,
// for a few formats of the kinds the program and its library write (an error
// about a file, a count in a trace line, a width-padded listing, a warning
// with several arguments) and for one long text, where a formatter that grows
// its result a character at a time copies quadratically; through
// format_message, which puts its arguments in as they are, and through
// format_diagnostic, which the errors, warnings and trace lines use and which
// escapes them. Each figure is the best of several runs.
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

using Formatter = MyString (*)(const MyString&, const MyString&, const MyString&, const MyString&, const MyString&,
                               const MyString&, const MyString&, const MyString&, const MyString&, const MyString&,
                               const MyString&);

// Formats as many messages as fit in the time; returns messages per second.
double rate(Formatter format, const Case& c, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long made = 0;
    std::size_t total = 0;  // kept, so that the loop is not optimised away
    double elapsed = 0;
    do {
        for (int i = 0; i < 64; ++i)
            total += static_cast<std::size_t>(format(c.format, c.a0, c.a1, c.a2, MyString(), MyString(), MyString(),
                                                     MyString(), MyString(), MyString(), MyString())
                                                  .size());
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
    std::printf("%-18s %14s %18s\n", "", "format_message", "format_diagnostic");
    for (const Case& c : cases) {
        double best[2] = {0, 0};
        const Formatter formatters[2] = {format_message, format_diagnostic};
        for (int f = 0; f < 2; ++f) {
            for (int run = 0; run < RUNS; ++run) {
                const double r = rate(formatters[f], c, seconds);
                if (r > best[f])
                    best[f] = r;
            }
        }
        std::printf("%-18s %14.0f %18.0f\n", c.label, best[0], best[1]);
    }
    return 0;
}
