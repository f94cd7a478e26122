// intro-bench: how long the refresh ticks of the intro take.
//
//   intro-bench [--runs N] [--stars-ticks M] [DATADIR]
//
// Plays the whole intro headless in DATADIR (default: the working directory)
// through the program's MainClass, screens and refresh tick on the dummy
// video driver, ticks driven back to back, N times (default 3), each run
// going M ticks (default 200, ten nominal seconds) into the looping stars.
// Prints, per screen, the median and maximum time of its ordinary ticks, the
// time of every screen switch (the tick that returns the next screen and
// starts it, loading its images), the first screen's start on the main
// thread, and whether every tick stayed under the 50 ms refresh period. For
// each switch it also prints the processor time all threads spent in it, user
// and system: the system part is mostly the first touch of the new frames'
// memory, which depends on the machine more than on the program.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "MainClass.h"
#include "screens/GetReadyIntroScreen.h"
#include "screens/StarsIntroScreen.h"
#include "screens/TextIntroScreen.h"

namespace {

using Clock = std::chrono::steady_clock;

// User and system processor time of the whole process (all threads), ms.
void processorTime(double& user, double& system)
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    user = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
    system = usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* screenName(GameContext* context)
{
    if (dynamic_cast<TextIntroScreen*>(context) != nullptr)
        return "text";
    if (dynamic_cast<GetReadyIntroScreen*>(context) != nullptr)
        return "get-ready";
    if (dynamic_cast<StarsIntroScreen*>(context) != nullptr)
        return "stars";
    return "?";
}

struct Switch {
    std::string from, to;
    long tick;
    double ms;
    double userMs, systemMs;  // processor time of all threads during the tick
};

struct Figures {
    std::map<std::string, std::vector<double>> ticks;  // ordinary ticks per screen
    std::vector<Switch> switches;
    std::vector<double> startUps;
    double slowest = 0;
    std::string slowestWhere;
};

[[noreturn]] void usage()
{
    std::fputs("usage: intro-bench [--runs N] [--stars-ticks M] [DATADIR]\n", stderr);
    std::exit(2);
}

int positive(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 1000000)
        usage();
    return static_cast<int>(value);
}

// One run of the intro; false after an error (reported as the program does).
bool playIntro(int starsTicks, Figures& figures)
{
    MainClass program;
    bool ok = true;
    try {
        program.openWindow();
        SDL_ShowCursor(SDL_DISABLE);  // the dummy driver's pointer is painted into the surface
        const Clock::time_point started = Clock::now();
        program.startFirstScreen();
        figures.startUps.push_back(millisecondsSince(started));
        int loopingTicks = 0;
        for (long tick = 1; loopingTicks < starsTicks; ++tick) {
            GameContext* before = program._context;
            const std::string name = screenName(before);
            const StarsIntroScreen* stars = dynamic_cast<StarsIntroScreen*>(before);
            if (stars != nullptr && stars->_transition._finished)
                ++loopingTicks;
            double user0, system0, user1, system1;
            processorTime(user0, system0);
            const Clock::time_point tickStart = Clock::now();
            program.refresh(MainClass::REFRESH_PERIOD_MS);
            const double ms = millisecondsSince(tickStart);
            processorTime(user1, system1);
            if (program._context != before) {
                figures.switches.push_back(
                    {name, screenName(program._context), tick, ms, user1 - user0, system1 - system0});
            } else {
                figures.ticks[name].push_back(ms);
            }
            if (ms > figures.slowest) {
                figures.slowest = ms;
                figures.slowestWhere = name + " tick " + std::to_string(tick);
            }
        }
    } catch (const Abortable::Cause& cause) {
        program.handle_error(cause, false);
        ok = false;
    }
    delete program._context;
    program._context = nullptr;
    return ok;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    int starsTicks = 200;
    const char* dataDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = positive(argv[++i]);
        else if (argument == "--stars-ticks" && i + 1 < argc)
            starsTicks = positive(argv[++i]);
        else if (argument[0] != '-' && dataDir == nullptr)
            dataDir = argv[i];
        else
            usage();
    }
    if (dataDir != nullptr && chdir(dataDir) != 0) {
        std::fprintf(stderr, "intro-bench: cannot enter %s\n", dataDir);
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    Figures figures;
    for (int run = 0; run < runs; ++run)
        if (!playIntro(starsTicks, figures))
            return 1;
    SDL_Quit();

    std::printf("intro-bench: %d run(s) of the intro, each %d ticks into the looping stars;\n"
                "ticks driven back to back on the dummy video driver, nominal 50 ms each\n\n",
                runs, starsTicks);
    std::printf("%-28s %8s %10s %10s\n", "screen (ordinary ticks)", "ticks", "median ms", "max ms");
    for (const char* name : {"text", "get-ready", "stars"}) {
        const std::vector<double>& values = figures.ticks[name];
        std::printf("%-28s %8zu %10.3f %10.3f\n", name, values.size(), median(values),
                    values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
    }
    std::printf("\n%-28s %8s %10s %14s\n", "screen switch", "tick", "ms", "cpu user+sys");
    for (const Switch& change : figures.switches)
        std::printf("%-28s %8ld %10.3f %7.1f+%.1f\n", (change.from + " -> " + change.to).c_str(), change.tick,
                    change.ms, change.userMs, change.systemMs);
    for (double ms : figures.startUps)
        std::printf("%-28s %8s %10.3f\n", "first screen start (main)", "-", ms);
    std::printf("\nslowest tick: %.3f ms (%s); every tick under 50 ms: %s\n", figures.slowest,
                figures.slowestWhere.c_str(), figures.slowest < 50.0 ? "yes" : "NO");
    return 0;
}
