// MainClass: the window, the first screen, the refresh timer, the event loop
// and the orderly end. runEventLoop and endProcess run on the main thread,
// onRefreshTimer and refresh on the layer's timer thread; the two meet only
// through _stopping and _inTick. The signal watcher is a thread of its own.
#include "MainClass.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "screens/GameContext.h"
#include "screens/TextIntroScreen.h"
#include "sys/core/Assertion.h"

namespace {

// Set once on the main thread before any other thread starts.
bool g_hangupIgnored = false;

sigset_t termination_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The terminal that started the program went away: an ordinary end, not
    // the default action's death by signal. Unless the program was started
    // with SIGHUP ignored (nohup): then the user asked it to outlive the
    // terminal, and the signal stays ignored.
    if (!g_hangupIgnored)
        sigaddset(&signals, SIGHUP);
    return signals;
}

// Waits for SIGINT, SIGTERM or SIGHUP and turns each into a quit event. The
// signals are blocked everywhere, so no handler runs in an arbitrary thread's
// context: SDL_PushEvent is called from this ordinary thread.
void* watch_termination_signals(void*)
{
    const sigset_t signals = termination_signals();
    for (;;) {
        int received = 0;
        if (sigwait(&signals, &received) != 0)
            continue;
        SDL_Event quit;
        quit.type = SDL_QUIT;
        while (SDL_PushEvent(&quit) != 0)  // the queue may be full for a moment
            SDL_Delay(10);
    }
    return nullptr;
}

}  // namespace

void blockTerminationSignals()
{
    // A child started in the background of a non-interactive shell inherits
    // SIGINT ignored; an ignored signal would be discarded even while blocked.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    struct sigaction hangup;
    g_hangupIgnored = sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN;
    const sigset_t signals = termination_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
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

void startTerminationSignalWatcher()
{
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, watch_termination_signals, nullptr) == 0)
        pthread_detach(watcher);
}

MainClass::MainClass()
    : Abortable(""), _context(nullptr), _screen(nullptr), refresh_timer_id(nullptr), _stopping(false), _inTick(false)
{
}

const MyString& MainClass::class_name() const
{
    static const MyString name("MainClass");
    return name;
}

void MainClass::openWindow()
{
    _screen = SDL_SetVideoMode(WINDOW_WIDTH, WINDOW_HEIGHT, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (_screen == nullptr)
        raise_error("Unable to open SDL screen: %s", SDL_GetError());
    // Not every flavour of the layer hands over a cleared surface, and the
    // first text is blended onto what is there.
    SDL_FillRect(_screen, nullptr, 0);
    SDL_WM_SetCaption("Quillbright Remake by KROMB", "Quillbright");
}

void MainClass::startDecodingAhead()
{
    _preloader.startWorker();
}

void MainClass::startFirstScreen()
{
    _preloader.plan(TextIntroScreen::files());
    handOver(new TextIntroScreen);
}

void MainClass::handOver(GameContext* successor)
{
    _context = successor;
    _context->attach(_screen, &_preloader);
    _preloader.plan(_context->successorFiles());
}

void MainClass::startRefreshTimer()
{
    refresh_timer_id = SDL_AddTimer(REFRESH_PERIOD_MS, onRefreshTimer, this);
    QB_ASSERT(refresh_timer_id != 0);
}

void MainClass::runEventLoop()
{
    SDL_Event event;
    for (;;) {
        SDL_WaitEvent(&event);
        if (event.type == SDL_QUIT)
            endProcess(0);
    }
}

void MainClass::refresh(Uint32 interval)
{
    const bool locked = SDL_MUSTLOCK(_screen);
    if (locked)
        SDL_LockSurface(_screen);
    try {
        if (_context != nullptr) {
            GameContext* successor = _context->tick(static_cast<int>(interval));
            if (successor != nullptr) {
                delete _context;
                handOver(successor);
            }
        }
    } catch (...) {
        if (locked)
            SDL_UnlockSurface(_screen);
        throw;
    }
    if (locked)
        SDL_UnlockSurface(_screen);
    SDL_Flip(_screen);
}

void MainClass::requestEnd()
{
    _stopping = true;
    SDL_Event quit;
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void MainClass::endProcess(int status)
{
    // With _stopping set, a tick that has not begun returns at once; waiting
    // for _inTick to clear covers the one that already runs. Both flags are
    // sequentially consistent, so the two threads cannot miss each other.
    _stopping = true;
    if (refresh_timer_id != nullptr)
        SDL_RemoveTimer(refresh_timer_id);
    const Uint32 waitStart = SDL_GetTicks();
    while (_inTick) {
        if (SDL_GetTicks() - waitStart >= TICK_GRACE_MS) {
            // The tick is held up (by a file that never delivers, say) and
            // would hold the exit with it. Nothing may be torn down under it,
            // so the process ends at once; stdio is not flushed, as the held
            // tick may own its locks.
            SDL_CloseAudio();
            _exit(status);
        }
        SDL_Delay(1);
    }
    SDL_CloseAudio();
    SDL_Quit();
    std::exit(status);
}

Uint32 onRefreshTimer(Uint32 interval, void* param)
{
    MainClass& program = *static_cast<MainClass*>(param);
    program._inTick = true;
    if (program._stopping) {
        program._inTick = false;
        return 0;
    }
    // No exception may leave the multimedia layer's thread: an error of a tick
    // is reported as the main routine reports one, and the program then ends.
    try {
        program.refresh(interval);
    } catch (const Abortable::Cause& cause) {
        program.handle_error(cause, false);
        program.requestEnd();
    } catch (const std::exception& failure) {
        program.handle_error(Abortable::Cause(program.current_entry_point(), failure.what()), false);
        program.requestEnd();
    } catch (...) {
        program.handle_error(Abortable::Cause(program.current_entry_point(), "unknown exception"), false);
        program.requestEnd();
    }
    const bool stopping = program._stopping;
    program._inTick = false;
    return stopping ? 0 : interval;
}
