// Mixer: voices, the premix hook and the buffer callback. audioCallback runs
// on the audio thread under _mutex; the other operations on the caller's
// thread, each taking _mutex for its whole work.
#include "audio/Mixer.h"

#include <cstring>
#include <exception>

#include "audio/FixedPoint.h"
#include "sys/core/TracedCall.h"

Mixer::Mixer(AudioProperties* audio)
    : Abortable("mixer"), _mutex(nullptr), _audio(audio), _voices(), _premixHook(nullptr), _premixData(nullptr)
{
}

const MyString& Mixer::class_name() const
{
    static const MyString name("Mixer");
    return name;
}

void Mixer::start()
{
    std::memset(_voices, 0, sizeof _voices);
    _premixHook = nullptr;
    _premixData = nullptr;
    _mutex = _audio->createMutex();
    _audio->startAudio(audioCallback, this);
}

void Mixer::shutdown()
{
    stopAll();
    _audio->closeAudio();
    _audio->destroyMutex(_mutex);
    _mutex = nullptr;
}

void Mixer::lock()
{
    _audio->lockMutex(_mutex);
}

void Mixer::unlock()
{
    _audio->unlockMutex(_mutex);
}

void Mixer::play(Sample sample, std::uint16_t frequency, std::uint8_t volume)
{
    const TracedCall traced(*this, "play", __FILE__, __LINE__);
    // A sample without bytes has no last byte for the end test to reach.
    if (sample.length == 0 || sample.data == nullptr)
        return;
    lock();
    for (Voice& voice : _voices) {
        if (voice.active && voice.sample.data == sample.data) {
            voice.position = 0;
            unlock();
            return;
        }
        if (voice.active)
            continue;
        voice.active = true;
        voice.volume = volume;
        voice.sample = sample;
        voice.position = 0;
        voice.step = fixedStep(frequency, AudioProperties::FREQUENCY);
        break;
    }
    unlock();
}

// The quotes belong to the trace name: they are how this call has always
// appeared in call-stack listings.
void Mixer::stopAll()
{
    const TracedCall traced(*this, "\"stopAll\"", __FILE__, __LINE__);
    lock();
    for (Voice& voice : _voices)
        voice.active = false;
    unlock();
}

void Mixer::setPremixHook(PremixHook hook, void* userData)
{
    const TracedCall traced(*this, "\"setPremixHook\"", __FILE__, __LINE__);
    lock();
    _premixHook = hook;
    _premixData = hook != nullptr ? userData : nullptr;
    unlock();
}

int Mixer::sampleAt(const Sample& sample, std::uint32_t position)
{
    const int last = static_cast<int>(sample.length) - 1;
    int i = fixedByteSigned(position);
    const int fraction = static_cast<int>(fixedFraction(position));
    int next = i + 1;
    i = i < 0 ? 0 : (i > last ? last : i);
    next = next < 0 ? 0 : (next > last ? last : next);
    const int a = sample.data[i];
    const int b = sample.data[next];
    return a + (((b - a) * fraction) >> FIXED_SHIFT);
}

void Mixer::audioCallback(void* userData, Uint8* buffer, int length)
{
    Mixer& mixer = *static_cast<Mixer*>(userData);
    mixer.lock();
    mixer.fill(reinterpret_cast<std::int8_t*>(buffer), length);
    mixer.unlock();
}

void Mixer::fill(std::int8_t* buffer, int length)
{
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (_premixHook != nullptr) {
        bool keep = false;
        // Nothing may leave into the layer's thread: a hook that fails is
        // reported once and removed.
        try {
            keep = _premixHook(_premixData, buffer, length);
        } catch (const Cause& cause) {
            handle_error(cause, false);
        } catch (const std::exception& failure) {
            handle_error(Cause(current_entry_point(), failure.what()), false);
        }
        if (!keep) {
            _premixHook = nullptr;
            _premixData = nullptr;
        }
    }
    for (Voice& voice : _voices) {
        if (!voice.active)
            continue;
        for (int j = 0; j < length; ++j) {
            if (fixedByte(voice.position) >= voice.sample.length - 1) {
                voice.active = false;
                break;
            }
            const int value = (sampleAt(voice.sample, voice.position) * voice.volume) / 64;
            addClamped(&buffer[j], value);
            voice.position += voice.step;
        }
    }
}
