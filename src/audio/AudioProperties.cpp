// AudioProperties: the multimedia layer's audio output and mutexes, passed
// through. Runs on the thread that calls it (the main thread in the program).
#include "audio/AudioProperties.h"

#include "sys/core/TracedCall.h"

AudioProperties::AudioProperties(const MyString& name) : Abortable(name) {}

const MyString& AudioProperties::class_name() const
{
    static const MyString name("AudioProperties");
    return name;
}

void AudioProperties::startAudio(Callback callback, void* userData)
{
    const TracedCall traced(*this, "startAudio", __FILE__, __LINE__);
    SDL_AudioSpec wanted;
    SDL_memset(&wanted, 0, sizeof wanted);
    wanted.freq = FREQUENCY;
    wanted.format = AUDIO_S8;
    wanted.channels = 1;
    wanted.samples = BUFFER_SAMPLES;
    wanted.callback = callback;
    wanted.userdata = userData;
    // No obtained description: the layer converts to whatever the device needs,
    // so the callback always sees the format above.
    if (SDL_OpenAudio(&wanted, nullptr) < 0)
        raise_error("Unable to open sound device");
    SDL_PauseAudio(0);
}

void AudioProperties::closeAudio()
{
    SDL_CloseAudio();
}

SDL_mutex* AudioProperties::createMutex()
{
    return SDL_CreateMutex();
}

void AudioProperties::destroyMutex(SDL_mutex* mutex)
{
    SDL_DestroyMutex(mutex);
}

void AudioProperties::lockMutex(SDL_mutex* mutex)
{
    SDL_mutexP(mutex);
}

void AudioProperties::unlockMutex(SDL_mutex* mutex)
{
    SDL_mutexV(mutex);
}
