// TerminationSignals: blocking the signals, the watcher's loop and its end.
// The constructor, start and stop run on the main thread, watch on the
// watcher thread; they meet through the pipe and _stopping.
#include "TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

TerminationSignals::TerminationSignals() : _signalFd(-1), _wake{-1, -1}, _stopping(false), _lastSignal(0)
{
    // A child started in the background of a non-interactive shell inherits
    // SIGINT ignored; an ignored signal would be discarded even while blocked.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigemptyset(&_signals);
    sigaddset(&_signals, SIGINT);
    sigaddset(&_signals, SIGTERM);
    // The terminal that started the program went away: an ordinary end, not
    // the default action's death by signal. Unless the program was started
    // with SIGHUP ignored (nohup): then the user asked it to outlive the
    // terminal, and the signal stays ignored.
    struct sigaction hangup;
    if (!(sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN))
        sigaddset(&_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &_signals, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    stop();
}

bool TerminationSignals::start(std::function<void()> received)
{
    _received = std::move(received);
    _signalFd = signalfd(-1, &_signals, SFD_CLOEXEC);
    if (_signalFd < 0 || pipe2(_wake, O_CLOEXEC) != 0)
        return false;
    try {
        _watcher = std::thread([this] { watch(); });
    } catch (const std::exception&) {
        return false;  // the system refused the thread: the signals stay pending
    }
    return true;
}

void TerminationSignals::stop()
{
    if (_watcher.joinable()) {
        _stopping = true;
        const char wake = 0;
        while (write(_wake[1], &wake, 1) < 0 && errno == EINTR) {
        }
        _watcher.join();
    }
    for (int* descriptor : {&_signalFd, &_wake[0], &_wake[1]}) {
        if (*descriptor >= 0)
            close(*descriptor);
        *descriptor = -1;
    }
}

void TerminationSignals::watch()
{
    pollfd waits[2] = {{_signalFd, POLLIN, 0}, {_wake[0], POLLIN, 0}};
    while (!_stopping) {
        if (poll(waits, 2, -1) < 0)
            continue;  // interrupted
        if ((waits[1].revents & POLLIN) != 0)
            return;
        signalfd_siginfo received;
        if ((waits[0].revents & POLLIN) == 0 || read(_signalFd, &received, sizeof received) != sizeof received)
            continue;
        _lastSignal = static_cast<int>(received.ssi_signo);
        if (_received)
            _received();
    }
}
