// ModPlayer: loads a module of the 31-sample, four-channel MOD layout and
// plays it through the mixer's premix hook: tick by tick it reads pattern
// rows, applies the effects (ModEffects.cpp) and mixes its four tracks into
// each buffer with 20.12 fixed-point steps and a three-tap filter.
//
// Threads: play and stop run on the main thread; everything else runs on the
// audio thread inside the mixer's callback, with the mixer's mutex held. The
// song state is changed from the main thread only under that mutex and only
// while the hook is not installed, so the two threads never use it at once.
#ifndef QB_AUDIO_MODPLAYER_H
#define QB_AUDIO_MODPLAYER_H

#include <cstdint>

#include "audio/Mixer.h"
#include "audio/ModInfo.h"

class File;

struct Track {
    const SampleInfo* sample;  // null before the first sample number
    std::uint8_t volume;       // 0..64
    std::uint32_t position;    // 20.12
    std::int32_t rate;         // Hz
    std::uint16_t period;
    std::uint16_t periodIndex;  // finetune row * 36 + note
    std::uint16_t effect;       // number in bits 8..11, parameter in bits 0..7
    std::int32_t vibratoSpeed;
    std::int32_t vibratoDepth;
    std::int32_t vibratoPos;
    std::int32_t portamentoTarget;
    std::int32_t portamentoSpeed;
    std::int32_t retriggerCount;
    std::int32_t delayCount;  // while not 0 the track is not mixed and does not move
    std::int32_t cutCount;
};

// Told about every row as it is read: song position and row.
using RowListener = void (*)(void* userData, int order, int row);

class ModPlayer : public Abortable {
public:
    // The Amiga clock over a period gives the playback rate (3546897, the
    // PAL value the format's players divide by, not 3546895).
    static constexpr std::int32_t CLOCK = 3546897;

    // The mixer must outlive the player; file names are relative to the directory.
    ModPlayer(Mixer* mixer, const MyString& directory);
    // Frees the module. Does not touch the mixer: a playing player must be
    // stopped, or the output closed, before it goes.
    ~ModPlayer() override;
    ModPlayer(const ModPlayer&) = delete;
    ModPlayer& operator=(const ModPlayer&) = delete;
    const MyString& class_name() const override;

    // Loads the module and installs the hook; warns and leaves the music off
    // when the file is missing, not a regular file, shorter than its header
    // or broken, and warns of pattern or sample bytes missing at its end
    // (they play as silence). Does nothing while playing.
    void play(const MyString& fileName);
    // Removes the hook and frees the module.
    void stop();
    // Reads a module from an open file into the record. Returns null, or the
    // text of the broken condition (the record is then empty).
    const char* load(File& file);
    void unload();

    static bool premixCallback(void* userData, std::int8_t* buffer, int length);
    void handleTick();
    void handleNote(int t, std::uint32_t word);
    std::uint16_t findPeriodIndex(std::uint16_t period, std::uint8_t finetune);
    void mixTracks(std::int8_t* buffer, int count);
    static int filteredSampleAt(const SampleInfo& sample, std::uint32_t pos, std::uint32_t step);
    void handleEffect(int t, bool laterTick);
    void applyVolumeSlide(int t, int delta);
    void applyVibrato(int t);
    void applyPortamento(int t);

    // Called on the audio thread for every row read; set it before play.
    void setRowListener(RowListener listener, void* userData);

    // Observers, for the renderer and the tests. Read them on the audio
    // thread, or under the mixer's lock, or while the device is offline.
    bool playing() const { return _playing; }
    const ModInfo& modInfo() const { return _modInfo; }
    const Track& track(int t) const { return _tracks[t]; }
    int currentPatternOrder() const { return _currentPatternOrder; }
    int currentPatternPos() const { return _currentPatternPos; }
    int currentTick() const { return _currentTick; }
    int songSpeed() const { return _songSpeed; }
    int songTempo() const { return _songTempo; }
    int patternDelay() const { return _patternDelay; }
    int tickSamplesLeft() const { return _tickSamplesLeft; }

private:
    friend class ModEffects;

    void resetSong();
    void setRate(Track& tk, int period);
    void render(std::int8_t* buffer, int length);

    ModInfo _modInfo;
    std::uint8_t _currentPatternOrder;
    std::uint8_t _currentPatternPos;
    std::uint8_t _currentTick;
    std::uint8_t _songSpeed;
    std::uint8_t _songTempo;
    std::int32_t _patternDelay;
    std::int32_t _patternLoopPos;
    std::int32_t _patternLoopCount;
    std::int32_t _tickSamplesLeft;
    bool _playing;
    Track _tracks[NUM_TRACKS];
    Mixer* _mixer;
    MyString _directory;
    bool _loaded;
    RowListener _rowListener;
    void* _rowListenerData;
    std::int8_t* _filterTables[NUM_SAMPLES];  // per sample, for the mixing loop (TrackMixer)
};

#endif
