// OfflineAudio: an audio device without output. startAudio only stores the
// callback; whoever holds the device (the offline renderer, the tests, the
// benchmark, the fuzz target) calls render() to have a buffer filled, on its
// own thread. The mutexes are the multimedia layer's, which need no
// initialisation of the layer.
#ifndef QB_AUDIO_OFFLINEAUDIO_H
#define QB_AUDIO_OFFLINEAUDIO_H

#include "audio/AudioProperties.h"

class OfflineAudio : public AudioProperties {
public:
    OfflineAudio();
    const MyString& class_name() const override;

    void startAudio(Callback callback, void* userData) override;
    void closeAudio() override;

    // True while started.
    bool running() const { return _callback != nullptr; }
    // Runs the stored callback on the buffer, as the layer's audio thread
    // would; does nothing when the device is not started.
    void render(Uint8* buffer, int length);

private:
    Callback _callback;
    void* _userData;
};

#endif
