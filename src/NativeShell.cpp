// NativeShell: start-up, the timer callback, the event loop and the orderly
// end. run, runEventLoop and endProcess run on the main thread,
// onRefreshTimer on the layer's timer thread.
#include "NativeShell.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "DataDirectory.h"
#include "sys/core/Assertion.h"

NativeShell::NativeShell() : refresh_timer_id(nullptr), _stopping(false), _inTick(false) {}

void NativeShell::run()
{
    try {
        DataDirectory().changeToDataSet();
        if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
            std::fprintf(stderr, "Unable to initialize SDL: %s\n", MyString(SDL_GetError()).escaped().c_str());
            std::exit(1);
        }
        startSignalWatcher();
        _program.startIntro(true);
        startRefreshTimer();
        runEventLoop();
    } catch (const Abortable::Cause& cause) {
        _program.reportError(cause);
    }
    endProcess();
}

void NativeShell::startSignalWatcher()
{
    // Once the layer's event queue exists: each signal becomes a quit event,
    // pushed from the watcher, an ordinary thread.
    _signals.start([this] {
        SDL_Event quit;
        quit.type = SDL_QUIT;
        while (SDL_PushEvent(&quit) != 0 && !_signals.stopping())  // the queue may be full for a moment
            SDL_Delay(10);
    });
}

void NativeShell::startRefreshTimer()
{
    refresh_timer_id = SDL_AddTimer(MainClass::REFRESH_PERIOD_MS, onRefreshTimer, this);
    QB_ASSERT(refresh_timer_id != 0);
}

void NativeShell::runEventLoop()
{
    SDL_Event event;
    for (;;) {
        SDL_WaitEvent(&event);
        if (event.type == SDL_QUIT)
            endProcess();
    }
}

void NativeShell::requestEnd()
{
    _stopping = true;
    SDL_Event quit;
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void NativeShell::endProcess()
{
    // With _stopping set, a tick that has not begun returns at once; waiting
    // for _inTick to clear covers the one that already runs. Both flags are
    // sequentially consistent, so the two threads cannot miss each other.
    _stopping = true;
    if (refresh_timer_id != nullptr)
        SDL_RemoveTimer(refresh_timer_id);
    const Uint32 waitStart = SDL_GetTicks();
    auto graceLeft = [waitStart] {
        const Uint32 spent = SDL_GetTicks() - waitStart;
        return spent < TICK_GRACE_MS ? TICK_GRACE_MS - spent : 0;
    };
    while (_inTick && graceLeft() > 0)
        SDL_Delay(1);
    // Taken once the tick has finished, which may have reported an error.
    const int status = _program.errorReported() ? 1 : 0;
    // The worker finishes the file it decodes; it is stopped after the tick,
    // which may have been waiting for it.
    if (_inTick || !_program.stopDecoding(graceLeft())) {
        // The tick or the worker is held up (by a file that never delivers,
        // say) and would hold the exit with it. Nothing may be torn down
        // under it, so the process ends at once; stdio is not flushed, as
        // the held thread may own its locks.
        SDL_CloseAudio();
        _exit(status);
    }
    _signals.stop();
    SDL_CloseAudio();
    SDL_Quit();
    std::exit(status);
}

Uint32 onRefreshTimer(Uint32 interval, void* param)
{
    NativeShell& shell = *static_cast<NativeShell*>(param);
    shell._inTick = true;
    if (shell._stopping) {
        shell._inTick = false;
        return 0;
    }
    // No exception may leave the multimedia layer's thread: an error of a tick
    // is reported as the main routine reports one, and the program then ends.
    MainClass& program = shell._program;
    try {
        program.tick(interval);
    } catch (const Abortable::Cause& cause) {
        program.reportError(cause);
        shell.requestEnd();
    } catch (const std::exception& failure) {
        program.reportError(Abortable::Cause(program.current_entry_point(), failure.what()));
        shell.requestEnd();
    } catch (...) {
        program.reportError(Abortable::Cause(program.current_entry_point(), "unknown exception"));
        shell.requestEnd();
    }
    const bool stopping = shell._stopping;
    shell._inTick = false;
    return stopping ? 0 : interval;
}

void openClosedStandardStreams()
{
    // A descriptor left closed would be taken by the next file opened, such
    // as the display connection, and diagnostics would then be written into
    // it. Opening takes the lowest free number, so in this order each closed
    // one of 0, 1, 2 is refilled in place.
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}
