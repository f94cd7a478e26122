// NativeShell: the intro as a desktop process, around the program object
// (MainClass), with what only the native platform has:
//   - the termination signals (TerminationSignals) become the quit event;
//   - the layer's 50 ms timer runs the refresh ticks on its own thread;
//   - the main thread waits for window events until the quit event;
//   - the end of the process: no further tick starts, the tick in flight
//     finishes, the decoding worker and the signal watcher are stopped and
//     joined, audio and the multimedia layer close, then exit. If the tick
//     or the worker has not finished within TICK_GRACE_MS, nothing is torn
//     down under it: the audio closes and the process ends at once, with the
//     same status. The status is 1 once the program has reported an error
//     (at start-up, in a tick, or on the audio thread, whose song stops
//     while the intro plays on), 0 for any other end: the quit event of a
//     closed window or of a termination signal.
//
// Threads: run, the event loop and the end on the main thread;
// onRefreshTimer on the layer's timer thread; the two meet only through
// _stopping and _inTick. The signal watcher is a thread of its own.
#ifndef QB_NATIVESHELL_H
#define QB_NATIVESHELL_H

#include <SDL.h>

#include <atomic>

#include "MainClass.h"
#include "TerminationSignals.h"

class NativeShell {
public:
    static constexpr Uint32 TICK_GRACE_MS = 2000;

    // Blocks the termination signals: made on the main thread before any
    // other thread starts.
    NativeShell();

    // The whole program: the data set found, the multimedia layer started
    // (status 1 with "Unable to initialize SDL: %s" when it cannot), the
    // intro started, then the ticks until the quit event. A start-up error
    // is reported as the program reports it; the status is then 1.
    [[noreturn]] void run();

    // The steps of run, for the tests.
    void startSignalWatcher();
    // Adds the refresh timer; a failure is an assertion.
    void startRefreshTimer();
    // Waits for window events until the quit event, then ends the process.
    [[noreturn]] void runEventLoop();
    // Ends the process, with the status the program's end calls for.
    [[noreturn]] void endProcess();
    // Called by the timer callback after a tick failed: stops the ticks and
    // asks the main thread to end the process.
    void requestEnd();

private:
    // First: the signals are blocked before anything else is made.
    TerminationSignals _signals;

public:
    MainClass _program;
    SDL_TimerID refresh_timer_id;

private:
    friend Uint32 onRefreshTimer(Uint32 interval, void* param);

    std::atomic<bool> _stopping;
    std::atomic<bool> _inTick;
};

// The refresh timer's callback; param is the NativeShell. Returns the
// interval unchanged (0 once the program is ending, which stops the timer).
Uint32 onRefreshTimer(Uint32 interval, void* param);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Call
// it first, before anything opens a file.
void openClosedStandardStreams();

#endif
