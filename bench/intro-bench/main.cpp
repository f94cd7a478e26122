// intro-bench: how long the refresh ticks of the intro take.
//
//   intro-bench [--runs N] [--stars-ticks M] [DATADIR]
//   intro-bench --real-pace [--stars-seconds S] [DATADIR]
//
// Plays the whole intro in DATADIR (default: the working directory) through
// the program's start-up, screens and refresh tick (MainClass).
//
// By default the ticks are driven back to back on the dummy video driver, N
// times (default 3), each run going M ticks (default 200, ten nominal
// seconds) into the looping stars. Prints, per screen, the median and maximum
// time of its ordinary ticks, the time of every screen switch (the tick that
// returns the next screen and starts it, taking over its images), the
// start-up on the main thread, and whether every tick stayed under the
// 50 ms refresh period. For each switch it also prints the processor time all
// threads spent in it, user and system: the system part is mostly the first
// touch of the new frames' memory, which depends on the machine more than on
// the program.
//
// With --real-pace the intro runs once as the program runs it: the music
// plays through the mixer (SDL's dummy audio driver unless SDL_AUDIODRIVER
// names another), the layer's own 50 ms timer drives the ticks on its thread,
// and the video driver is whatever SDL_VIDEODRIVER names (the layer's default
// otherwise; under Xvfb that is the X11 window a user sees). The run goes S
// seconds (default 15) into the looping stars. Prints the longest and median
// tick, the longest gap between the ends of two presented frames (the time a
// user waits for a new picture; the first from the start-up's last present
// to the first tick's), every screen switch's tick, and the peak
// resident memory with the resident memory after the start-up and at each
// switch.
//
// SIGINT, SIGTERM or SIGHUP ends either kind of run after the tick in hand,
// without figures, with status 128 + the signal's number (130 for Ctrl-C,
// 143 for SIGTERM), as a shell reports a process the signal ended.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "MainClass.h"
#include "TerminationSignals.h"
#include "gfx/FrameDecoding.h"
#include "audio/AudioProperties.h"
#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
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
    std::fputs("usage: intro-bench [--runs N] [--stars-ticks M] [DATADIR]\n"
               "       intro-bench --real-pace [--stars-seconds S] [DATADIR]\n",
               stderr);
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

// One run of the intro, cut short by a signal; false after an error
// (reported as the program does).
bool playIntro(int starsTicks, const TerminationSignals& signals, Figures& figures)
{
    MainClass program;
    try {
        const Clock::time_point started = Clock::now();
        program.startIntro(false);
        figures.startUps.push_back(millisecondsSince(started));
        SDL_ShowCursor(SDL_DISABLE);  // the dummy driver's pointer is painted into the surface
        int loopingTicks = 0;
        for (long tick = 1; loopingTicks < starsTicks && signals.lastSignal() == 0; ++tick) {
            GameContext* before = program._context;
            const std::string name = screenName(before);
            const StarsIntroScreen* stars = dynamic_cast<StarsIntroScreen*>(before);
            if (stars != nullptr && stars->_transition->_finished)
                ++loopingTicks;
            double user0, system0, user1, system1;
            processorTime(user0, system0);
            const Clock::time_point tickStart = Clock::now();
            program.tick(MainClass::REFRESH_PERIOD_MS);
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
        return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB; -1 if unreadable.
double statusMegabytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    double megabytes = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            megabytes = std::strtod(line + length + 1, nullptr) / 1024.0;
            break;
        }
    }
    std::fclose(status);
    return megabytes;
}

// What the timer callback records; the main thread reads it only once the
// callback has stopped the timer (done) and no tick runs any more.
struct RealPace {
    MainClass program;
    long loopingTicksWanted = 0;
    long loopingTicks = 0;
    long tick = 0;
    Clock::time_point lastFlip;
    bool flipped = false;
    std::vector<double> ticks;                  // every tick, switches included
    std::vector<std::pair<double, long>> gaps;  // between the flips of tick n - 1 and n, and n
    std::vector<Switch> switches;
    std::vector<double> switchResidentMb;
    bool failed = false;
    std::atomic<bool> stopWanted{false};  // by a signal, set on the main thread
    std::atomic<bool> done{false};
};

Uint32 realPaceTick(Uint32 interval, void* param)
{
    RealPace& run = *static_cast<RealPace*>(param);
    if (run.stopWanted)
        run.done = true;
    if (run.done)
        return 0;
    ++run.tick;
    GameContext* before = run.program._context;
    const StarsIntroScreen* stars = dynamic_cast<StarsIntroScreen*>(before);
    if (stars != nullptr && stars->_transition->_finished)
        ++run.loopingTicks;
    const std::string name = screenName(before);
    const Clock::time_point start = Clock::now();
    try {
        run.program.tick(interval);
    } catch (const Abortable::Cause& cause) {
        run.program.handle_error(cause, false);  // reported as the program's timer callback does
        run.failed = true;
        run.done = true;
        return 0;
    }
    const Clock::time_point end = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    run.ticks.push_back(ms);
    if (run.flipped)
        run.gaps.push_back({std::chrono::duration<double, std::milli>(end - run.lastFlip).count(), run.tick});
    run.lastFlip = end;
    run.flipped = true;
    if (run.program._context != before) {
        run.switches.push_back({name, screenName(run.program._context), run.tick, ms, 0, 0});
        run.switchResidentMb.push_back(statusMegabytes("VmRSS"));
    }
    if (run.loopingTicks >= run.loopingTicksWanted) {
        run.done = true;
        return 0;
    }
    return interval;
}

void printRealPace(const RealPace& run, int starsSeconds, double startUpMb, double peakMb, double endMb)
{
    char videoDriver[32] = "";
    SDL_VideoDriverName(videoDriver, sizeof videoDriver);
    std::printf("intro-bench: the intro at real pace (the layer's 50 ms timer, video driver %s), "
                "%d s into the looping stars\n\n",
                videoDriver, starsSeconds);
    std::printf("%-34s %10ld\n", "ticks", run.tick);
    std::printf("%-34s %10.3f\n", "median tick, ms", median(run.ticks));
    const auto longest = std::max_element(run.ticks.begin(), run.ticks.end());
    std::printf("%-34s %10.3f (tick %ld)\n", "longest tick, ms", *longest,
                static_cast<long>(longest - run.ticks.begin()) + 1);
    std::vector<std::pair<double, long>> gaps = run.gaps;
    std::sort(gaps.rbegin(), gaps.rend());
    for (size_t i = 0; i < std::min<size_t>(3, gaps.size()); ++i)
        std::printf("%-34s %10.3f (ending in tick %ld)\n",
                    i == 0 ? "longest gap between two flips, ms" : "  next longest, ms", gaps[i].first, gaps[i].second);
    for (size_t i = 0; i < run.switches.size(); ++i) {
        const Switch& change = run.switches[i];
        std::printf("%-34s %10.3f (tick %ld, resident %.1f MB after it)\n",
                    ("switch tick " + change.from + " -> " + change.to + ", ms").c_str(), change.ms, change.tick,
                    run.switchResidentMb[i]);
    }
    std::printf("%-34s %10.1f\n", "resident after the start-up, MB", startUpMb);
    std::printf("%-34s %10.1f\n", "resident at the end, MB", endMb);
    std::printf("%-34s %10.1f\n", "peak resident memory, MB", peakMb);
    std::fflush(stdout);
}

int playAtRealPace(int starsSeconds, const TerminationSignals& signals)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        RealPace run;
        run.loopingTicksWanted = starsSeconds * 1000L / MainClass::REFRESH_PERIOD_MS;
        try {
            run.program.startIntro(true);
            // The start-up's last present is the picture the first tick replaces.
            run.lastFlip = Clock::now();
            run.flipped = true;
            const double startUpMb = statusMegabytes("VmRSS");
            const SDL_TimerID timer = SDL_AddTimer(MainClass::REFRESH_PERIOD_MS, realPaceTick, &run);
            if (timer == nullptr) {
                std::fprintf(stderr, "intro-bench: cannot add the refresh timer\n");
                status = 1;
            } else {
                while (!run.done) {
                    if (signals.lastSignal() != 0)
                        run.stopWanted = true;
                    SDL_Delay(20);
                }
                SDL_RemoveTimer(timer);
                if (run.failed)
                    status = 1;
                else if (signals.lastSignal() == 0)
                    printRealPace(run, starsSeconds, startUpMb, statusMegabytes("VmHWM"), statusMegabytes("VmRSS"));
            }
        } catch (const Abortable::Cause& cause) {
            run.program.handle_error(cause, false);
            status = 1;
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    int starsTicks = 200;
    bool realPace = false;
    int starsSeconds = 15;
    const char* dataDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--real-pace")
            realPace = true;
        else if (argument == "--stars-seconds" && i + 1 < argc)
            starsSeconds = positive(argv[++i]);
        else if (argument == "--runs" && i + 1 < argc)
            runs = positive(argv[++i]);
        else if (argument == "--stars-ticks" && i + 1 < argc)
            starsTicks = positive(argv[++i]);
        else if (argument[0] != '-' && dataDir == nullptr)
            dataDir = argv[i];
        else
            usage();
    }
    // Before any thread starts, so that every thread (the decoding worker,
    // the layer's timer and audio) inherits the blocked signals.
    TerminationSignals signals;
    signals.start();
    if (dataDir != nullptr && chdir(dataDir) != 0) {
        std::fprintf(stderr, "intro-bench: cannot enter %s\n", dataDir);
        return 1;
    }
    if (realPace) {
        const int status = playAtRealPace(starsSeconds, signals);
        return signals.lastSignal() != 0 ? 128 + signals.lastSignal() : status;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    Figures figures;
    for (int run = 0; run < runs && signals.lastSignal() == 0; ++run)
        if (!playIntro(starsTicks, signals, figures))
            return 1;
    SDL_Quit();
    if (signals.lastSignal() != 0)
        return 128 + signals.lastSignal();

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
        std::printf("%-28s %8s %10.3f\n", "start-up (main)", "-", ms);
    std::printf("\nslowest tick: %.3f ms (%s); every tick under 50 ms: %s\n", figures.slowest,
                figures.slowestWhere.c_str(), figures.slowest < 50.0 ? "yes" : "NO");
    return 0;
}
