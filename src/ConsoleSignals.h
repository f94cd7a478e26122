// ConsoleSignals: the Windows counterpart of TerminationSignals. Windows has
// no SIGTERM or SIGHUP to send a process; what a user does to end a program
// started from a console reaches it as a console control event, on a thread
// the system starts for each event. Taken here: Ctrl-C (recorded as SIGINT),
// Ctrl-Break (SIGBREAK) and the console window closing, the user logging off
// or the system shutting down (SIGTERM). A program without a console (started
// from Explorer) never gets one.
//
// start registers the handler, which calls back for each event and records
// the last one taken for a program that polls instead; stop (or the
// destructor) unregisters it and waits for a callback in progress. After a
// closing event the system ends the process once the handler returns (at the
// latest 5 s after the event): the handler holds it, up to CLOSE_HOLD_MS,
// until stop is called, so that the program can end in order first.
//
// Windows only. The callback runs on the system's handler thread; start and
// stop on the thread that made the object. One object at a time.
#ifndef QB_CONSOLESIGNALS_H
#define QB_CONSOLESIGNALS_H

#include <functional>

class ConsoleSignals {
public:
    static constexpr int CLOSE_HOLD_MS = 4000;

    ConsoleSignals() = default;
    ~ConsoleSignals();
    ConsoleSignals(const ConsoleSignals&) = delete;
    ConsoleSignals& operator=(const ConsoleSignals&) = delete;

    // The handler is registered; received, when given, is called for each
    // event. false when it cannot be.
    bool start(std::function<void()> received = nullptr);
    // The handler is unregistered; a callback in progress finishes first.
    void stop();
    // Set while the handler is to end: a callback that retries waits on it.
    bool stopping() const;
    // The signal the last event stands for, 0 before the first. Any thread.
    int lastSignal() const;

private:
    bool _started = false;
};

#endif
