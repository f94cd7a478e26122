// NativeShell: the intro as a desktop process, around the program object
// (MainClass), with what only the native platform has:
//   - the termination signals (TerminationSignals) end the program in every
//     phase, start-up included: the watcher starts before anything else, and
//     each signal becomes the quit event once the layer's event queue
//     exists. Should the main thread not reach the end within
//     SIGNAL_END_MS of a signal (held in a display connection that never
//     answers, say), the watcher ends the process itself, at once and with
//     the same status, tearing nothing down under the held thread;
//   - the video driver: one that shows a window (X11, Wayland), unless
//     SDL_VIDEODRIVER names another; without a display the program says so
//     and ends with status 1, rather than run where nobody sees it;
//   - a display that takes the connection and never answers holds the
//     layer's start-up: the program says so after DISPLAY_WORD_MS and ends
//     with status 1 after DISPLAY_WAIT_MS;
//   - the layer's 50 ms timer runs the refresh ticks on its own thread;
//   - the main thread waits for window events until the quit event;
//   - the end of the process: no further tick starts, the tick in flight
//     finishes, the decoding worker is stopped and joined, audio and the
//     multimedia layer close, the signal watcher is stopped and joined, then
//     exit. If the tick or the worker has not finished within TICK_GRACE_MS,
//     nothing is torn down under it: the audio closes and the process ends
//     at once, with the same status. The status is 1 once the program has
//     reported an error (at start-up, in a tick, or on the audio thread,
//     whose song stops while the intro plays on), 0 for any other end: the
//     quit event of a closed window or of a termination signal.
//
// Threads: run, the event loop and the end on the main thread;
// onRefreshTimer on the layer's timer thread; the two meet only through
// _stopping and _inTick. The signal watcher is a thread of its own; it meets
// the main thread through _quitWanted and _queueLock. While SDL_Init waits
// for a display, one more thread watches the wait; it is joined as soon as
// SDL_Init returns.
#ifndef QB_NATIVESHELL_H
#define QB_NATIVESHELL_H

#include <SDL.h>

#include <atomic>
#include <mutex>

#include "MainClass.h"
#include "TerminationSignals.h"
#include "sys/core/Abortable.h"

class NativeShell : public Abortable {
public:
    static constexpr Uint32 TICK_GRACE_MS = 2000;
    // The orderly end takes up to TICK_GRACE_MS of it.
    static constexpr Uint32 SIGNAL_END_MS = TICK_GRACE_MS + 1000;
    // A display that takes the connection and does not answer: the program
    // says so after DISPLAY_WORD_MS, and ends with status 1 after
    // DISPLAY_WAIT_MS.
    static constexpr Uint32 DISPLAY_WORD_MS = 5000;
    static constexpr Uint32 DISPLAY_WAIT_MS = 30000;

    // Blocks the termination signals: made on the main thread before any
    // other thread starts.
    NativeShell();

    const MyString& class_name() const override;

    // The whole program: the signal watcher started, the data set found, the
    // multimedia layer started (status 1 with "Unable to initialize SDL: %s"
    // when it cannot), the intro started, then the ticks until the quit
    // event. A start-up error is reported as the program reports it; the
    // status is then 1.
    [[noreturn]] void run();

    // The steps of run, for the tests.
    void startSignalWatcher();
    // The layer, with a video driver that shows a window unless the
    // environment names one, whose event queue then takes the signals' quit
    // events. Raises "no display ..." when there is none to show the window
    // on; false, after the message, when the layer cannot start.
    bool startMultimedia();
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

    // The watcher's callback: the quit event, and the end at the latest after
    // SIGNAL_END_MS.
    void onTerminationSignal();
    // SDL_Init, watched while it waits for a display; false when it fails.
    bool startLayer();
    // Pushes the quit event while the layer's event queue is open; false
    // when it is not (yet, or any more) or full.
    bool pushQuit();
    // Whether pushQuit may reach the layer's event queue.
    void setQueueOpen(bool open);
    int endStatus() const;

    std::atomic<bool> _stopping;
    std::atomic<bool> _inTick;
    std::atomic<bool> _quitWanted;  // a termination signal came
    std::mutex _queueLock;          // held by a push and by opening or closing the queue
    bool _queueOpen;
};

// The refresh timer's callback; param is the NativeShell. Returns the
// interval unchanged (0 once the program is ending, which stops the timer).
Uint32 onRefreshTimer(Uint32 interval, void* param);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Call
// it first, before anything opens a file.
void openClosedStandardStreams();

#endif
