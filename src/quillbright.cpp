// Program entry: brings up the multimedia layer and the window, starts the
// intro and hands all further work to the refresh timer; the main thread then
// only waits for window events. Command-line arguments are not read.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "MainClass.h"

int main(int, char**)
{
    blockTerminationSignals();
    MainClass program;
    try {
        if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
            std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
            std::exit(1);
        }
        startTerminationSignalWatcher();
        program.openWindow();
        program.startFirstScreen();
        program.startRefreshTimer();
        program.runEventLoop();
    } catch (const Abortable::Cause& cause) {
        program.handle_error(cause, false);
    }
    program.endProcess(0);
}
