// Program entry: brings up the multimedia layer and the window, starts the
// intro and hands all further work to the refresh timer; the main thread then
// only waits for window events. Command-line arguments are not read.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "DataDirectory.h"
#include "MainClass.h"
#include "audio/AudioProperties.h"
#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "gfx/FrameDecoding.h"

int main(int, char**)
{
    openClosedStandardStreams();
    blockTerminationSignals();
    prepareFrameDecoding();
    MainClass program;
    try {
        DataDirectory().changeToDataSet();
        if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
            std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
            std::exit(1);
        }
        startTerminationSignalWatcher();
        program.openWindow();
        // The music: owned here for the whole run. If an error leaves this
        // block, the guard closes the output before the player and the mixer go.
        AudioProperties audio;
        Mixer mixer(&audio);
        mixer.start();
        ModPlayer player(&mixer, "music");
        MixerShutdown closeAudioFirst(mixer);
        player.play("vorkel.mod");
        program.startDecodingAhead();
        program.startFirstScreen();
        program.startRefreshTimer();
        program.runEventLoop();
    } catch (const Abortable::Cause& cause) {
        program.handle_error(cause, false);
    }
    program.endProcess(0);
}
