// WindowsShell: where the diagnostics go, start-up, the ticks between the
// window's events and the end. Everything on the main thread but
// onTickTimer, on the layer's timer thread.
#include "WindowsShell.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "DataDirectory.h"
#include "sys/core/Assertion.h"
#include "sys/core/SystemCalls.h"
#include "sys/core/WideText.h"
#include "sys/util/FilePath.h"

namespace {

bool hasStandardHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Points stdout and stderr where a Windows user finds them; returns the log
// file's path when that is a file of the user's, empty otherwise.
MyString pointDiagnostics()
{
    // Started from a console, the program attaches to it even though it is
    // one of the window subsystem: that console's Ctrl-C then reaches it.
    const bool redirected = hasStandardHandle(STD_ERROR_HANDLE);
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    // A redirection the caller made: the C runtime writes there already.
    if (redirected)
        return MyString();
    if (attached) {
        _wfreopen(L"CONOUT$", L"w", stdout);
        _wfreopen(L"CONOUT$", L"w", stderr);
        return MyString();
    }
    // Started from Explorer: into the user's own application data.
    MyString base;
    if (!environment_variable("LOCALAPPDATA", base) || base.size() == 0)
        return MyString();
    const MyString folder = MyString::join_path(base, "Quillbright");
    make_directory(folder);  // there already after the first run
    const MyString log = MyString::join_path(folder, "quillbright.log");
    if (_wfreopen(wide_text(log).c_str(), L"w", stderr) == nullptr)
        return MyString();
    _wfreopen(wide_text(log).c_str(), L"a", stdout);
    return log;
}

}  // namespace

WindowsShell::WindowsShell() : _timer(nullptr), _tickAsked(false), _failed(false), _logPath(pointDiagnostics()) {}

void WindowsShell::run()
{
    try {
        DataDirectory().changeToDataSet();
        if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
            const MyString text = MyString("Unable to initialize SDL: ") + SDL_GetError();
            std::fprintf(stderr, "%s\n", text.c_str());
            _failed = true;
            noteError(text);
            endProcess();
        }
        // Once the layer's event queue exists: each console event becomes
        // a quit event.
        _signals.start([this] {
            SDL_Event quit;
            quit.type = SDL_QUIT;
            while (SDL_PushEvent(&quit) != 0 && !_signals.stopping())  // the queue may be full for a moment
                SDL_Delay(10);
        });
        _program.startIntro(true);
        _timer = SDL_AddTimer(MainClass::REFRESH_PERIOD_MS, onTickTimer, this);
        QB_ASSERT(_timer != 0);
    } catch (const Abortable::Cause& cause) {
        _program.reportError(cause);
        noteError(cause.what());
        endProcess();
    }
    SDL_Event event;
    for (;;) {
        SDL_WaitEvent(&event);
        if (event.type == SDL_QUIT)
            endProcess();
        if (event.type == TICK_EVENT) {
            const bool ticked = runTick();
            // Only now: a tick asked for while this one ran is not made up for.
            _tickAsked = false;
            if (!ticked)
                endProcess();
        }
    }
}

bool WindowsShell::runTick()
{
    // Whatever a tick throws is reported as the main routine reports an
    // error, and the program then ends.
    Abortable::Cause failure(_program.current_entry_point(), "unknown exception");
    try {
        _program.tick(MainClass::REFRESH_PERIOD_MS);
        return true;
    } catch (const Abortable::Cause& cause) {
        failure = cause;
    } catch (const std::exception& thrown) {
        failure = Abortable::Cause(_program.current_entry_point(), thrown.what());
    } catch (...) {
    }
    _program.reportError(failure);
    noteError(failure.what());
    return false;
}

void WindowsShell::noteError(const MyString& text)
{
    if (_errorText.size() == 0)
        _errorText = text;
}

void WindowsShell::endProcess()
{
    if (_timer != nullptr)
        SDL_RemoveTimer(_timer);
    const int status = _failed || _program.errorReported() ? 1 : 0;
    // The worker finishes the file it decodes and is joined.
    if (!_program.stopDecoding(TICK_GRACE_MS)) {
        // Held up (by a file that never delivers, say): nothing may be torn
        // down under it, so the process ends at once, stdio unflushed, as the
        // held thread may own its locks.
        SDL_CloseAudio();
        showError();
        _exit(status);
    }
    _signals.stop();
    SDL_CloseAudio();
    SDL_Quit();
    if (_logPath.size() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        // A run that wrote nothing leaves no log behind.
        if (FilePath(_logPath).size() == 0) {
            _wfreopen(L"NUL", L"w", stdout);
            _wfreopen(L"NUL", L"w", stderr);
            remove_file(_logPath);
        }
    }
    showError();
    std::exit(status);
}

void WindowsShell::showError() const
{
    MyString off;
    if (_errorText.size() == 0 || environment_variable("QB_NO_MESSAGE_BOX", off))
        return;
    MyString text = MyString("Quillbright has stopped:\n\n") + _errorText;
    if (_logPath.size() > 0)
        text += MyString("\n\nIts messages are in ") + _logPath;
    MessageBoxW(nullptr, wide_text(text).c_str(), L"Quillbright", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

Uint32 onTickTimer(Uint32 interval, void* param)
{
    WindowsShell& shell = *static_cast<WindowsShell*>(param);
    if (!shell._tickAsked.exchange(true)) {
        SDL_Event tick;
        tick.type = WindowsShell::TICK_EVENT;
        if (SDL_PushEvent(&tick) != 0)
            shell._tickAsked = false;  // the queue is full: ask again at the next period
    }
    return interval;
}
