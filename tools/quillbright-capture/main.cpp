// quillbright-capture: plays the intro headless and saves chosen frames.
//
//   quillbright-capture [--ticks N,M,...] [--every K] OUTDIR
//
// Run in a data directory. The intro runs through the program's own
// start-up, screens and refresh tick (MainClass), on the layer's dummy video driver
// (unless SDL_VIDEODRIVER names another), with the ticks driven back to back,
// each the nominal 50 ms; tick 1 is the first refresh. After each chosen tick
// the window surface is written to OUTDIR/tick-NNNNNN.png (OUTDIR is made if
// missing). --ticks chooses single ticks; --every K chooses K, 2K, ... up to
// the last tick given by --ticks or, without --ticks, up to the tick in which
// the looping stars show their first frame again (the intro played through
// once). The tool exits 0 after the last chosen tick; an error is reported as
// the program reports it ("** Error: ...") and the status is 1; bad arguments
// get the usage text and status 2. SIGINT, SIGTERM or SIGHUP ends the run
// after the tick in hand, with the status a shell gives a process the signal
// ended, 128 + its number (130 for Ctrl-C, 143 for SIGTERM), so that a
// script sees it was cut short and not failed; on Windows a console's Ctrl-C
// (130), Ctrl-Break (149) or closing (143) does the same. No music is played.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "MainClass.h"
#include "gfx/PngWriter.h"
#include "screens/GameContext.h"
#include "screens/StarsIntroScreen.h"
#include "sys/core/SystemCalls.h"

// The one difference of the platforms here: what a user does to end the
// run reaches the tool as a signal, or on Windows as a console event.
#ifdef _WIN32
#include "ConsoleSignals.h"
using StopSignals = ConsoleSignals;
#else
#include "TerminationSignals.h"
using StopSignals = TerminationSignals;
#endif

namespace {

const char* const USAGE = "usage: quillbright-capture [--ticks N,M,...] [--every K] OUTDIR\n";

struct Options {
    std::set<long> ticks;
    long every = 0;
    std::string outdir;
};

[[noreturn]] void usage()
{
    std::fputs(USAGE, stderr);
    std::exit(2);
}

long positive(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        usage();
    const long value = std::stol(text);
    if (value <= 0)
        usage();
    return value;
}

Options parse(int argc, char** argv)
{
    Options options;
    bool ticksGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--ticks" && i + 1 < argc) {
            const std::string list = argv[++i];
            ticksGiven = true;
            size_t from = 0;
            for (;;) {
                const size_t comma = list.find(',', from);
                options.ticks.insert(positive(list.substr(from, comma - from)));
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
        } else if (argument == "--every" && i + 1 < argc && options.every == 0) {
            options.every = positive(argv[++i]);
        } else if (!argument.empty() && argument[0] != '-' && options.outdir.empty()) {
            options.outdir = argument;
        } else {
            usage();
        }
    }
    if (options.outdir.empty() || (!ticksGiven && options.every == 0))
        usage();
    return options;
}

bool chosen(const Options& options, long tick)
{
    return options.ticks.count(tick) != 0 || (options.every != 0 && tick % options.every == 0);
}

std::string frameName(const std::string& outdir, long tick)
{
    char name[32];
    std::snprintf(name, sizeof name, "/tick-%06ld.png", tick);
    return outdir + name;
}

// Without --ticks: the run ends in the tick in which the looping stars have
// run longer than one pass of their frames, i.e. show their first frame again.
class PlayedThrough {
public:
    // Called before each tick: counts the ticks in which the looping stars draw.
    void beforeTick(GameContext* context)
    {
        const StarsIntroScreen* stars = dynamic_cast<const StarsIntroScreen*>(context);
        if (stars != nullptr && stars->_fadeOut._done && stars->_transition->_finished) {
            _loopMs += MainClass::REFRESH_PERIOD_MS;
            _passMs = static_cast<long>(stars->_permanent->_count) * stars->_permanent->_frameMs;
        }
    }
    bool done() const { return _passMs > 0 && _loopMs > _passMs; }

private:
    long _loopMs = 0;
    long _passMs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    const long lastTick = options.ticks.empty() ? 0 : *options.ticks.rbegin();
    // Before any thread starts, so that every thread (the decoding worker
    // among them) inherits the blocked signals.
    StopSignals signals;
    signals.start();
    MyString driver;
    if (!environment_variable("SDL_VIDEODRIVER", driver))
        SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", MyString(SDL_GetError()).escaped().c_str());
        return 1;
    }
    make_directory(options.outdir.c_str());  // an unusable OUTDIR shows when the first frame is written

    int status = 0;
    {
        MainClass program;
        PngWriter writer;
        PlayedThrough playedThrough;
        try {
            program.startIntro(false);
            // Drivers without a window system paint a software mouse pointer
            // into the window surface; it is no part of the intro's picture.
            SDL_ShowCursor(SDL_DISABLE);
            for (long tick = 1; (lastTick == 0 || tick <= lastTick) && signals.lastSignal() == 0; ++tick) {
                playedThrough.beforeTick(program._context);
                program.tick(MainClass::REFRESH_PERIOD_MS);
                if (chosen(options, tick))
                    writer.writeSurface(program._screen, frameName(options.outdir, tick).c_str());
                if (lastTick == 0 && playedThrough.done())
                    break;
            }
        } catch (const Abortable::Cause& cause) {
            program.handle_error(cause, false);
        }
        status = program.errorReported() ? 1 : 0;
    }
    SDL_Quit();
    const int signal = signals.lastSignal();
    return signal != 0 ? 128 + signal : status;
}
