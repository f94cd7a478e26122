// TerminationSignals: SIGINT, SIGTERM and SIGHUP (unless the process was
// started with it ignored, as nohup starts it) taken by a thread of their own
// instead of a handler. They are blocked when the object is made, which must
// be on the main thread before any other thread starts, so that every thread
// inherits the mask and no handler runs in an arbitrary thread's context.
// The watcher reads them from a signalfd and calls back for each, on its own
// thread, and records the last one taken for a program that polls instead;
// signals that come before it starts stay pending until then. stop (or the
// destructor) wakes the watcher through a pipe and joins it.
//
// Native (Linux) only. The callback runs on the watcher thread; start and
// stop on the thread that made the object.
#ifndef QB_TERMINATIONSIGNALS_H
#define QB_TERMINATIONSIGNALS_H

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The watcher starts; received, when given, is called for each signal.
    // false when it cannot (the signals then stay pending).
    bool start(std::function<void()> received = nullptr);
    // The watcher ends and is joined; a callback in progress finishes first.
    void stop();
    // Set while the watcher is to end: a callback that retries waits on it.
    bool stopping() const { return _stopping; }
    // The signal the watcher took last, 0 before the first. Any thread.
    int lastSignal() const { return _lastSignal; }

private:
    void watch();

    sigset_t _signals;
    int _signalFd;
    int _wake[2];  // the pipe stop writes to
    std::atomic<bool> _stopping;
    std::atomic<int> _lastSignal;
    std::function<void()> _received;
    std::thread _watcher;
};

#endif
