// NativeShell: start-up, the timer callback, the event loop and the orderly
// end. run, runEventLoop and endProcess run on the main thread,
// onRefreshTimer on the layer's timer thread, onTerminationSignal on the
// signal watcher's.
#include "NativeShell.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <functional>
#include <thread>

#include "DataDirectory.h"
#include "sys/core/Assertion.h"
#include "sys/core/TracedCall.h"

namespace {

// An environment variable's value; null when it is unset or empty.
const char* setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// A wait that may last for ever, watched from a thread of its own: after
// wordMs it calls word, after boundMs end (which does not return). Both run
// on that thread. The wait is over when the object goes; the thread is then
// woken and joined. Without a thread (the system refused one) the wait goes
// unwatched.
class WatchedWait {
public:
    WatchedWait(Uint32 wordMs, std::function<void()> word, Uint32 boundMs, std::function<void()> end)
    {
        try {
            _thread = std::thread([=] {
                std::unique_lock<std::mutex> held(_lock);
                if (_over.wait_for(held, std::chrono::milliseconds(wordMs), [this] { return _done; }))
                    return;
                word();
                if (!_over.wait_for(held, std::chrono::milliseconds(boundMs - wordMs), [this] { return _done; }))
                    end();
            });
        } catch (const std::exception&) {
        }
    }
    ~WatchedWait()
    {
        {
            const std::lock_guard<std::mutex> held(_lock);
            _done = true;
        }
        _over.notify_all();
        if (_thread.joinable())
            _thread.join();
    }
    WatchedWait(const WatchedWait&) = delete;
    WatchedWait& operator=(const WatchedWait&) = delete;

private:
    std::mutex _lock;  // guards _done
    std::condition_variable _over;
    bool _done = false;
    std::thread _thread;
};

}  // namespace

NativeShell::NativeShell()
    : Abortable(""), refresh_timer_id(nullptr), _stopping(false), _inTick(false), _quitWanted(false), _queueOpen(false)
{
}

const MyString& NativeShell::class_name() const
{
    static const MyString name("NativeShell");
    return name;
}

void NativeShell::run()
{
    startSignalWatcher();
    try {
        DataDirectory().changeToDataSet();
        if (!startMultimedia()) {
            _signals.stop();
            std::exit(1);
        }
        // A signal that came while the layer started found no queue to take
        // its quit event.
        if (_quitWanted)
            endProcess();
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
    _signals.start([this] { onTerminationSignal(); });
}

void NativeShell::onTerminationSignal()
{
    _quitWanted = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SIGNAL_END_MS);
    bool pushed = false;
    // The orderly end stops the watcher once it no longer needs the layer;
    // until then the main thread may be held anywhere, start-up included.
    while (!_signals.stopping()) {
        if (!pushed)
            pushed = pushQuit();  // the queue may not be open yet, or full for a moment
        if (std::chrono::steady_clock::now() >= deadline) {
            // Nothing may be torn down under the held thread; stdio is not
            // flushed, as it may own its locks.
            _exit(endStatus());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool NativeShell::pushQuit()
{
    const std::lock_guard<std::mutex> hold(_queueLock);
    if (!_queueOpen)
        return false;
    SDL_Event quit;
    quit.type = SDL_QUIT;
    return SDL_PushEvent(&quit) == 0;
}

void NativeShell::setQueueOpen(bool open)
{
    const std::lock_guard<std::mutex> hold(_queueLock);
    _queueOpen = open;
}

bool NativeShell::startMultimedia()
{
    const TracedCall traced(*this, "startMultimedia", __FILE__, __LINE__);
    // Left to choose, the layer falls back on drivers that show no window:
    // classic SDL 1.2 draws the intro as text in the terminal, where Ctrl-C
    // no longer reaches it (or ends with "Error opening terminal" when TERM
    // is unset), the compatibility layer runs offscreen where nobody sees
    // it. Those are for whoever names them.
    if (setting("SDL_VIDEODRIVER") == nullptr) {
        if (setting("DISPLAY") != nullptr)
            setenv("SDL_VIDEODRIVER", "x11", 1);
        else if (setting("WAYLAND_DISPLAY") != nullptr)
            setenv("SDL_VIDEODRIVER", "wayland", 1);
        else
            raise_error("no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    if (!startLayer()) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", MyString(SDL_GetError()).escaped().c_str());
        return false;
    }
    setQueueOpen(true);
    return true;
}

bool NativeShell::startLayer()
{
    const char* display = setting("DISPLAY");
    if (display == nullptr)
        display = setting("WAYLAND_DISPLAY");
    if (display == nullptr)
        return SDL_Init(SDL_INIT_EVERYTHING) == 0;
    // The layer connects to the display and waits for its answer without a
    // bound: a server that is stopped, or anything else that takes the
    // connection and stays silent, would hold the start-up for ever.
    const MyString name(display);
    const WatchedWait watch(
        DISPLAY_WORD_MS,
        [this, name] {
            const TracedCall traced(*this, "startMultimedia", __FILE__, __LINE__);
            warning("the display %q has not answered in %d s; the program gives up after %d s", name,
                    MyString(static_cast<int>(DISPLAY_WORD_MS / 1000)),
                    MyString(static_cast<int>(DISPLAY_WAIT_MS / 1000)));
        },
        DISPLAY_WAIT_MS,
        [this, name] {
            try {
                const TracedCall traced(*this, "startMultimedia", __FILE__, __LINE__);
                raise_error("the display %q did not answer within %d s", name,
                            MyString(static_cast<int>(DISPLAY_WAIT_MS / 1000)));
            } catch (const Abortable::Cause& cause) {
                _program.reportError(cause);
            }
            // The main thread is held inside the layer: nothing may be torn
            // down under it.
            _exit(endStatus());
        });
    return SDL_Init(SDL_INIT_EVERYTHING) == 0;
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
    pushQuit();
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
    const int status = endStatus();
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
    // The watcher stays until the layer has closed: a signal while it closes
    // (on a display that stopped answering, say) still ends the process.
    setQueueOpen(false);
    SDL_CloseAudio();
    SDL_Quit();
    _signals.stop();
    std::exit(status);
}

int NativeShell::endStatus() const
{
    return _program.errorReported() ? 1 : 0;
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
