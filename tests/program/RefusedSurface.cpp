// refused-surface: the intro as the desktop shell plays it, with one surface
// refused, for SurfaceFailuresTest. Run in a data directory.
//
//   refused-surface 0 LAST      counts: plays the start-up and LAST ticks back
//                               to back on the main thread and prints, for
//                               each surface made, the thread that made it
//                               ("main" or "other") and the tick in hand then
//                               (0 at start-up), one line each
//   refused-surface N FROM LAST refuses the N-th surface: the start-up and the
//                               ticks before FROM back to back on the main
//                               thread, then, when FROM <= LAST, the ticks on
//                               the layer's timer until an error is reported
//                               (at most 20 s); with FROM > LAST, every tick
//                               on the main thread, after which the intro
//                               must have reached the stars (else status 5)
//
// The run ends through the shell's own end, with its status: 1 once an error
// has been reported, 0 otherwise. A tick's error on the main thread is
// reported as the timer's callback reports one.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "NativeShell.h"
#include "gfx/SurfaceMaking.h"
#include "screens/StarsIntroScreen.h"
#include "support/CountingGate.h"

namespace {

constexpr Uint32 ERROR_WAIT_MS = 20000;

int number(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 100000) {
        std::fprintf(stderr, "refused-surface: not a count: %s\n", text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

void printCalls(std::thread::id mainThread)
{
    for (const CountingGate::Call& call : CountingGate::calls())
        std::printf("%s %d\n", call.thread == mainThread ? "main" : "other", call.mark);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fputs("usage: refused-surface 0 LAST | refused-surface N FROM LAST\n", stderr);
        return 2;
    }
    const int refused = number(argv[1]);
    const int from = argc == 4 ? number(argv[2]) : 0;
    const int last = number(argv[argc - 1]);
    const bool counting = refused == 0;
    CountingGate::arm(refused);
    setSurfaceGate(CountingGate::pass);

    NativeShell shell;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "refused-surface: %s\n", SDL_GetError());
        return 4;
    }
    MainClass& program = shell._program;
    try {
        program.startIntro(false);
        const int backToBack = counting ? last : from - 1;
        for (int tick = 1; tick <= backToBack; ++tick) {
            CountingGate::set_mark(tick);
            program.tick(MainClass::REFRESH_PERIOD_MS);
        }
    } catch (const Abortable::Cause& cause) {
        program.reportError(cause);
        shell.endProcess();
    }
    if (counting) {
        printCalls(std::this_thread::get_id());
        std::fflush(stdout);
    } else if (from <= last) {
        shell.startRefreshTimer();
        const Uint32 start = SDL_GetTicks();
        while (!program.errorReported() && SDL_GetTicks() - start < ERROR_WAIT_MS)
            SDL_Delay(10);
    } else if (dynamic_cast<StarsIntroScreen*>(program._context) == nullptr) {
        std::fputs("refused-surface: the intro did not reach the stars\n", stderr);
        std::fflush(stderr);
        _exit(5);
    }
    shell.endProcess();
}
