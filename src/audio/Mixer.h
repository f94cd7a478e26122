// Mixer: the only client of the audio output. For every output buffer it
// clears the buffer, lets the premix hook (the module player) write into it,
// then adds its four one-shot sample voices. Positions and steps are 20.12
// fixed point (FixedPoint.h).
//
// Threads: audioCallback runs on the audio thread with _mutex held for the
// whole pass, the hook included; play, stopAll and setPremixHook run on any
// thread and take the same mutex, which is recursive, so the hook may call them.
#ifndef QB_AUDIO_MIXER_H
#define QB_AUDIO_MIXER_H

#include <cstdint>

#include "audio/AudioProperties.h"

// A sound: signed 8-bit bytes that the mixer reads but never owns.
struct Sample {
    const std::int8_t* data;
    std::uint32_t length;
};

struct Voice {
    bool active;
    std::uint8_t volume;  // 64 is full level
    Sample sample;
    std::uint32_t position;  // 20.12
    std::uint32_t step;      // 20.12 per output sample
};

// Writes into the buffer before the voices are added; returns whether it
// stays installed.
using PremixHook = bool (*)(void* userData, std::int8_t* buffer, int length);

class Mixer : public Abortable {
public:
    static constexpr int NUM_VOICES = 4;

    // The device must outlive the mixer. Nothing is opened yet.
    explicit Mixer(AudioProperties* audio);
    const MyString& class_name() const override;

    // Clears the voices and the hook, creates the mutex and starts the
    // output; callbacks may begin before it returns.
    void start();
    // Silences the voices, closes the output and destroys the mutex. A mixer
    // whose output is open must be shut down before it is destroyed.
    void shutdown();

    // Starts a sample on a voice: a voice that already plays these bytes
    // restarts at 0 (keeping its rate and volume), otherwise the first free
    // voice takes it at fixedStep(frequency, 22050) per output sample. Dropped
    // when no voice is free, or when the sample has no bytes.
    void play(Sample sample, std::uint16_t frequency, std::uint8_t volume);
    void stopAll();
    // Replaces the hook and its data together; a null hook removes it.
    void setPremixHook(PremixHook hook, void* userData);
    int getFrequency() const { return _audio->getFrequency(); }

    // The mixer's mutex, for a client whose state the hook reads: while it is
    // held no buffer is being filled. Recursive.
    void lock();
    void unlock();

    // The layer's buffer callback; userData is the mixer.
    static void audioCallback(void* userData, Uint8* buffer, int length);
    // *sample + value, limited to -128..127.
    static void addClamped(std::int8_t* sample, int value)
    {
        const int sum = *sample + value;
        *sample = static_cast<std::int8_t>(sum < -128 ? -128 : (sum > 127 ? 127 : sum));
    }
    // Linear interpolation between the byte at the position and the next one,
    // indices limited to the sample.
    static int sampleAt(const Sample& sample, std::uint32_t position);

    const Voice& voice(int index) const { return _voices[index]; }

private:
    void fill(std::int8_t* buffer, int length);

    // Guards _voices, _premixHook and _premixData (and, through lock(), the
    // state that a client's hook reads).
    SDL_mutex* _mutex;
    AudioProperties* _audio;
    Voice _voices[NUM_VOICES];
    PremixHook _premixHook;
    void* _premixData;
};

// Shuts the mixer down when it goes out of scope. Declared after the objects
// that the audio callback reaches (the mixer, the module player), it closes
// the output before they are destroyed, so that no callback can use them.
class MixerShutdown {
public:
    explicit MixerShutdown(Mixer& mixer) : _mixer(mixer) {}
    ~MixerShutdown() { _mixer.shutdown(); }
    MixerShutdown(const MixerShutdown&) = delete;
    MixerShutdown& operator=(const MixerShutdown&) = delete;

private:
    Mixer& _mixer;
};

#endif
