// MainClass: the program object. It opens the window, makes the first screen
// current, runs the 50 ms refresh timer and the event loop, and ends the
// process in an order that no tick or audio callback in flight can outlive.
//
// Threads: start-up and the event loop run on the main thread; refresh() runs
// on the multimedia layer's timer thread, one tick at a time. After the timer
// exists the main thread touches neither _context nor _screen.
#ifndef QB_MAINCLASS_H
#define QB_MAINCLASS_H

#include <SDL.h>

#include <atomic>

#include "gfx/Preloader.h"
#include "sys/core/Abortable.h"

class GameContext;

class MainClass : public Abortable {
public:
    static constexpr int WINDOW_WIDTH = 704;
    static constexpr int WINDOW_HEIGHT = 480;
    static constexpr Uint32 REFRESH_PERIOD_MS = 50;
    // How long the end waits for a tick in flight before it ends without it.
    static constexpr Uint32 TICK_GRACE_MS = 2000;

    MainClass();
    const MyString& class_name() const override;

    // Sets the video mode, clears the window surface and sets the captions;
    // raises "Unable to open SDL screen: %s".
    void openWindow();
    // A worker decodes each next screen's files ahead from now on.
    void startDecodingAhead();
    // Makes a new text intro screen current and attaches it to the window
    // surface; its start (the font sheet) runs here, before any tick.
    void startFirstScreen();
    // Adds the refresh timer; a failure is an assertion.
    void startRefreshTimer();
    // Waits for window events until the quit event, then ends the process.
    [[noreturn]] void runEventLoop();

    // One refresh tick: the current screen advances by the nominal interval,
    // draws, and may hand over to its successor; then the surface is presented.
    // Errors pass through (the timer callback reports them).
    void refresh(Uint32 interval);

    // Ends the process: no further tick starts, the timer goes, the tick in
    // flight (if any) finishes, audio and the multimedia layer close, then exit.
    // A tick that has not finished within TICK_GRACE_MS is not waited for:
    // the audio closes and the process ends with the same status.
    [[noreturn]] void endProcess(int status);

    // Called by the timer callback after a tick failed: stops the ticks and
    // asks the main thread to end the process.
    void requestEnd();

    GameContext* _context;
    SDL_Surface* _screen;
    SDL_TimerID refresh_timer_id;
    // Decodes the files of the screen to come while the current one plays.
    Preloader _preloader;

private:
    // The single hand-over point: makes the successor current and starts
    // it with its files, then plans the files of the screen after it.
    void handOver(GameContext* successor);

    friend Uint32 onRefreshTimer(Uint32 interval, void* param);
    std::atomic<bool> _stopping;
    std::atomic<bool> _inTick;
};

// The refresh timer's callback; param is the MainClass. Returns the interval
// unchanged (0 once the program is ending, which stops the timer).
Uint32 onRefreshTimer(Uint32 interval, void* param);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Call
// it first, before anything opens a file.
void openClosedStandardStreams();

// SIGINT, SIGTERM and SIGHUP (unless started ignored, as nohup does) end the
// program through the quit event. They are blocked on the main thread before
// the multimedia layer starts any thread, so every thread inherits the mask;
// once the layer's event queue exists, a watcher thread takes them with
// sigwait and pushes the quit event. Signals that come in between stay
// pending until the watcher takes them.
void blockTerminationSignals();
void startTerminationSignalWatcher();

#endif
