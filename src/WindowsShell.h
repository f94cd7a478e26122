// WindowsShell: the intro as a Windows process, around the program object
// (MainClass), with what only Windows has:
//   - where the diagnostics go: started from a console (or with its output
//     redirected) the "** Error: " and "** Warning: " lines go there as on
//     the desktop; started from Explorer there is no console, and they go to
//     the log file %LOCALAPPDATA%\Quillbright\quillbright.log instead (made
//     anew each run, removed again when the run wrote nothing into it);
//   - the console's control events (ConsoleSignals: Ctrl-C, Ctrl-Break, the
//     console closing) become the quit event;
//   - the ticks run on the main thread, between the window's events: the
//     layer's 50 ms timer only asks for the next tick, so the window's
//     messages, the drawing and the presenting all stay on the thread that
//     made the window. At most one tick is asked for at a time, so a tick
//     that runs long is not made up for;
//   - the end: the decoding worker is stopped and joined (or, if it has not
//     stopped within TICK_GRACE_MS, the process ends at once without tearing
//     anything down under it), the console handler goes, audio and the layer
//     close. The status is 1 once the program has reported an error (at
//     start-up or in a tick) or the layer could not start, and a message box
//     then names the error before the process ends (not when the environment
//     sets QB_NO_MESSAGE_BOX, as the tests do); 0 for any other end: the
//     window closed, a console event.
//
// Threads: everything on the main thread but onTickTimer, which runs on the
// layer's timer thread and only posts an event; the two meet through
// _tickAsked.
#ifndef QB_WINDOWSSHELL_H
#define QB_WINDOWSSHELL_H

#include <SDL.h>

#include <atomic>

#include "ConsoleSignals.h"
#include "MainClass.h"

class WindowsShell {
public:
    static constexpr Uint32 TICK_GRACE_MS = 2000;
    // The event the timer posts when a tick is due.
    static constexpr Uint8 TICK_EVENT = SDL_USEREVENT;

    // Points the diagnostics where a Windows user finds them (see above).
    WindowsShell();

    // The whole program: the data set found, the layer started (status 1
    // with "Unable to initialize SDL: %s" when it cannot), the intro
    // started, then events and ticks until the quit event.
    [[noreturn]] void run();

    // Where the diagnostics go when there is no console; empty otherwise.
    const MyString& logPath() const { return _logPath; }

private:
    friend Uint32 onTickTimer(Uint32 interval, void* param);

    // Runs one tick; false when it raised (the error is then reported).
    bool runTick();
    // Remembers the first error's text for the message box.
    void noteError(const MyString& text);
    [[noreturn]] void endProcess();
    // The message box naming the error, unless the environment turns it off.
    void showError() const;

    ConsoleSignals _signals;
    MainClass _program;
    SDL_TimerID _timer;
    std::atomic<bool> _tickAsked;
    bool _failed;
    MyString _errorText;
    MyString _logPath;
};

// The refresh timer's callback; param is the WindowsShell. Posts the tick
// event unless one is still waiting.
Uint32 onTickTimer(Uint32 interval, void* param);

#endif
