// audio-probe: exits 0 when the multimedia layer can open an audio output in
// the program's format (22050 Hz, signed 8-bit, mono), 1 otherwise. Used by
// script/run to choose the dummy driver on machines without a sound device.
#include <SDL.h>

#include <cstdio>

namespace {

void silence(void*, Uint8* buffer, int length)
{
    SDL_memset(buffer, 0, length);
}

}  // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_AUDIO) != 0)
        return 1;
    SDL_AudioSpec wanted = {};
    wanted.freq = 22050;
    wanted.format = AUDIO_S8;
    wanted.channels = 1;
    wanted.samples = 2048;
    wanted.callback = silence;
    const int opened = SDL_OpenAudio(&wanted, nullptr);
    if (opened == 0)
        SDL_CloseAudio();
    SDL_Quit();
    return opened == 0 ? 0 : 1;
}
