// ConsoleSignals: the console control handler. start and stop run on the
// thread that made the object, the handler on the system's handler threads;
// they meet in the process-wide Watch, under its mutex.
#include "ConsoleSignals.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

// The handler is a plain function of the system's, so its state is the
// process's. It is never destroyed: a handler thread may still be waiting on
// it while the process ends.
struct Watch {
    std::mutex mutex;  // held while a callback runs and while the state changes
    std::condition_variable stopped;
    bool active = false;
    std::atomic<bool> stopping{false};
    std::atomic<int> last{0};
    std::function<void()> received;
};

Watch& watch()
{
    static Watch* const state = new Watch;
    return *state;
}

int signal_of(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;  // the console closing, logoff, shutdown
    }
}

BOOL WINAPI on_console_event(DWORD event)
{
    Watch& state = watch();
    std::unique_lock<std::mutex> hold(state.mutex);
    if (!state.active)
        return FALSE;  // the next handler: the system's, which ends the process
    state.last = signal_of(event);
    if (state.received)
        state.received();
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        // The process ends when this returns: hold it until the program has
        // ended in order (stop), or for as long as the system allows.
        state.stopped.wait_for(hold, std::chrono::milliseconds(ConsoleSignals::CLOSE_HOLD_MS),
                               [&state] { return !state.active; });
    }
    return TRUE;
}

}  // namespace

ConsoleSignals::~ConsoleSignals()
{
    stop();
}

bool ConsoleSignals::start(std::function<void()> received)
{
    Watch& state = watch();
    {
        const std::lock_guard<std::mutex> hold(state.mutex);
        state.received = std::move(received);
        state.stopping = false;
        state.active = true;
    }
    _started = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
    if (!_started) {
        const std::lock_guard<std::mutex> hold(state.mutex);
        state.active = false;
        state.received = nullptr;
    }
    return _started;
}

void ConsoleSignals::stop()
{
    if (!_started)
        return;
    _started = false;
    Watch& state = watch();
    // First, so that a callback retrying under the mutex gives up.
    state.stopping = true;
    SetConsoleCtrlHandler(on_console_event, FALSE);
    {
        const std::lock_guard<std::mutex> hold(state.mutex);
        state.active = false;
        state.received = nullptr;
    }
    state.stopped.notify_all();
}

bool ConsoleSignals::stopping() const
{
    return watch().stopping;
}

int ConsoleSignals::lastSignal() const
{
    return watch().last;
}
