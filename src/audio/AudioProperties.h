// AudioProperties: the audio output of the multimedia layer in the program's
// one format (22050 Hz, signed 8-bit, mono, 2048-sample buffers), and the
// layer's mutexes. Its operations are virtual so that another device can take
// the layer's place (OfflineAudio: the renderer and the tests call the
// callback themselves).
//
// Threads: opened and closed on the main thread; the layer then calls the
// callback on its own audio thread, one call at a time.
#ifndef QB_AUDIO_AUDIOPROPERTIES_H
#define QB_AUDIO_AUDIOPROPERTIES_H

#include <SDL.h>

#include "sys/core/Abortable.h"

class AudioProperties : public Abortable {
public:
    // The layer's buffer callback: user data, bytes, length in bytes.
    using Callback = void (*)(void* userData, Uint8* buffer, int length);

    static constexpr int FREQUENCY = 22050;
    static constexpr int BUFFER_SAMPLES = 2048;

    explicit AudioProperties(const MyString& name = MyString());
    const MyString& class_name() const override;

    // Opens the output with the callback and un-pauses it, so that callbacks
    // begin; raises "Unable to open sound device" when it cannot be opened.
    virtual void startAudio(Callback callback, void* userData);
    // Closes the output; no callback runs after it returns.
    virtual void closeAudio();
    virtual SDL_mutex* createMutex();
    virtual void destroyMutex(SDL_mutex* mutex);
    virtual void lockMutex(SDL_mutex* mutex);
    virtual void unlockMutex(SDL_mutex* mutex);

    int getFrequency() const { return FREQUENCY; }
};

#endif
