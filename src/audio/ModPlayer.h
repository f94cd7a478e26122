// ModPlayer: loads a module of the 31-sample, four-channel MOD layout and
// plays it through the mixer's premix hook: tick by tick it reads pattern
// rows, applies the effects (ModEffects.cpp) to the song state and the tracks,
// and mixes its four tracks into each buffer with 20.12 fixed-point steps and
// a three-tap filter (TrackMixer.h).
//
// Threads: play and stop run on the main thread; everything else runs on the
// audio thread inside the mixer's callback, with the mixer's mutex held. The
// song state is changed from the main thread only under that mutex and only
// while the hook is not installed, so the two threads never use it at once.
#ifndef QB_AUDIO_MODPLAYER_H
#define QB_AUDIO_MODPLAYER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModInfo.h"
#include "audio/ModLoader.h"

class File;

struct Track {
    const SampleInfo* sample;  // null before the first sample number
    std::uint8_t volume;       // 0..64
    std::uint32_t position;    // 20.12 (FixedPoint.h)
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

// Where the song is and how fast it goes: what the row reading and the
// effects share.
struct SongState {
    std::uint8_t currentPatternOrder = 0;  // order-table index of the row read next
    std::uint8_t currentPatternPos = 0;    // row 0..63 read next
    std::uint8_t currentTick = 0;          // tick within the row; 0 is its first
    std::uint8_t songSpeed = 6;            // ticks per row
    std::uint8_t songTempo = 125;          // beats per minute: sets the tick length
    std::int32_t patternDelay = 0;         // recorded by the pattern delay; nothing reads it
    std::int32_t patternLoopPos = 0;       // loop start: row in bits 0..7, position in bits 8..15
    std::int32_t patternLoopCount = -1;    // repetitions left; -1 while no loop runs
    std::int32_t tickSamplesLeft = 0;      // output samples before the next tick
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

    // Reads the music file, loads it and starts it. Warns and leaves the
    // music off when the file is missing, not a regular file, cannot be
    // opened, is too large to be a module, is shorter than its header or
    // broken; warns of pattern or sample bytes missing at its end (they play
    // as silence) and of a song length of 0. Does nothing while playing.
    void play(const MyString& fileName);
    // Removes the hook and frees the module.
    void stop();
    // Parses a module held in memory into the record, freeing what was there
    // first; the record stays empty unless the result says it loaded. Does
    // not start it. Call it only while not playing.
    ModLoad load(const std::uint8_t* bytes, std::size_t size);
    // Starts the loaded module from its first row and installs the hook.
    // Does nothing while playing or when nothing is loaded.
    void start();
    void unload();

    static bool premixCallback(void* userData, std::int8_t* buffer, int length);
    void handleTick();
    void handleNote(int t, std::uint32_t word);
    std::uint16_t findPeriodIndex(std::uint16_t period, std::uint8_t finetune);
    void mixTracks(std::int8_t* buffer, int count);
    // Runs the track's effect for one tick: its first-tick part on a row's
    // first tick, its later-tick part on the others.
    void handleEffect(int t, bool laterTick);

    // Called on the audio thread for every row read; set it before play.
    void setRowListener(RowListener listener, void* userData);

    // Observers, for the renderer and the tests. Read them on the audio
    // thread, or under the mixer's lock, or while the device is offline.
    bool playing() const { return _playing; }
    const ModInfo& modInfo() const { return _modInfo; }
    const Track& track(int t) const { return _tracks[t]; }
    int currentPatternOrder() const { return _song.currentPatternOrder; }
    int currentPatternPos() const { return _song.currentPatternPos; }
    int currentTick() const { return _song.currentTick; }
    int songSpeed() const { return _song.songSpeed; }
    int songTempo() const { return _song.songTempo; }
    int patternDelay() const { return _song.patternDelay; }
    int tickSamplesLeft() const { return _song.tickSamplesLeft; }

private:
    // The steps of play, untraced: their warnings carry play's name.
    //
    // Opens the file and gives its size; false (after a warning) when it is
    // missing, no regular file, cannot be opened or is too large.
    bool checkMusicFile(const MyString& fileName, File& file, std::int64_t& size);
    // Reads the whole file and closes it; readWhole is false when it ran short.
    bool readMusicFile(const MyString& fileName, File& file, std::int64_t size, std::vector<std::uint8_t>& bytes,
                       bool& readWhole);
    // Warns of what the load found; true when the module is loaded.
    bool reportLoad(const MyString& fileName, const ModLoad& result, std::int64_t size, bool readWhole);
    void buildFilterTables();
    void resetSong();
    void render(std::int8_t* buffer, int length);

    ModInfo _modInfo;
    SongState _song;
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
