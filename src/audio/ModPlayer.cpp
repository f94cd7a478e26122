// ModPlayer: loading, starting and stopping (main thread), and the engine:
// ticks, rows, notes and the mixing of the tracks (audio thread, inside the
// mixer's callback with the mixer's mutex held). The effects are in
// ModEffects.cpp. Nothing here allocates once a module is playing.
#include "audio/ModPlayer.h"

#include <cstring>
#include <new>

#include "audio/FixedPoint.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModTables.h"
#include "audio/TrackMixer.h"
#include "files/File.h"
#include "sys/core/TracedCall.h"
#include "sys/util/FilePath.h"

ModPlayer::ModPlayer(Mixer* mixer, const MyString& directory)
    : Abortable("ModPlayer"), _song(), _playing(false), _tracks(), _mixer(mixer), _directory(directory), _loaded(false),
      _rowListener(nullptr), _rowListenerData(nullptr), _filterTables()
{
    std::memset(&_modInfo, 0, sizeof _modInfo);
}

ModPlayer::~ModPlayer()
{
    unload();
}

const MyString& ModPlayer::class_name() const
{
    static const MyString name("ModPlayer");
    return name;
}

void ModPlayer::setRowListener(RowListener listener, void* userData)
{
    _rowListener = listener;
    _rowListenerData = userData;
}

// --- Loading (main thread, hook not installed) ------------------------------

ModLoad ModPlayer::load(const std::uint8_t* bytes, std::size_t size)
{
    const TracedCall traced(*this, "load", __FILE__, __LINE__);
    unload();
    const ModLoad result = ModLoader::parse(bytes, size, _modInfo, *this);
    if (result.loaded()) {
        _loaded = true;
        buildFilterTables();
    }
    return result;
}

// The mixing loop's tables; without one (no memory) a sample is mixed by the
// plain formula.
void ModPlayer::buildFilterTables()
{
    for (int i = 0; i < NUM_SAMPLES; ++i) {
        const SampleInfo& si = _modInfo.samples[i];
        if (si.data == nullptr)
            continue;
        _filterTables[i] = new (std::nothrow) std::int8_t[static_cast<size_t>(si.len) * FILTER_TAPS];
        if (_filterTables[i] != nullptr)
            buildFilterTable(si, _filterTables[i]);
    }
}

void ModPlayer::unload()
{
    if (!_loaded)
        return;
    ModLoader::release(_modInfo);
    for (std::int8_t*& table : _filterTables) {
        delete[] table;
        table = nullptr;
    }
    _loaded = false;
}

void ModPlayer::resetSong()
{
    _song = SongState();
    std::memset(_tracks, 0, sizeof _tracks);
}

void ModPlayer::play(const MyString& fileName)
{
    const TracedCall traced(*this, "play", __FILE__, __LINE__);
    _mixer->lock();
    const bool playing = _playing;
    _mixer->unlock();
    // Not playing means the hook is not installed: the audio thread does not
    // touch the record, so the module is read and parsed without the lock.
    if (!playing) {
        File file(false);
        std::int64_t size = 0;
        std::vector<std::uint8_t> bytes;
        bool readWhole = false;
        if (checkMusicFile(fileName, file, size) && readMusicFile(fileName, file, size, bytes, readWhole)
            && reportLoad(fileName, load(bytes.data(), bytes.size()), size, readWhole))
            start();
    }
}

bool ModPlayer::checkMusicFile(const MyString& fileName, File& file, std::int64_t& size)
{
    const FilePath path(MyString::join_path(_directory, fileName));
    if (!path.exists()) {
        warning("Can't find music file %s", fileName);
        return false;
    }
    // Only a regular file is opened: a pipe would hold the program until some
    // writer came, and a directory opens but holds no bytes.
    const char* problem = nullptr;
    if (path.is_directory())
        problem = "it is a directory";
    else if (!path.is_regular_file())
        problem = "it is not a regular file";
    else if (!file.open(fileName.c_str(), _directory.c_str(), "rb"))
        problem = "it cannot be opened for reading";
    if (problem != nullptr) {
        warning("Can't play music file %s: %s", fileName, problem);
        return false;
    }
    // Bounded, so that a file that is no module is not read into memory.
    size = file.getSize();
    if (size > MAX_MODULE_BYTES) {
        warning("Can't play music file %s: it is too large to be a module (%d bytes, the layout holds at most %d)",
                fileName, MyString(size), MyString(MAX_MODULE_BYTES));
        return false;
    }
    return true;
}

bool ModPlayer::readMusicFile(const MyString& fileName, File& file, std::int64_t size, std::vector<std::uint8_t>& bytes,
                              bool& readWhole)
{
    // Zeros where a short read delivers nothing: the loader then treats them
    // as bytes missing at the end of a file that went on that way.
    try {
        bytes.assign(static_cast<std::size_t>(size > 0 ? size : 0), 0);
    } catch (const std::bad_alloc&) {
        warning("Can't play music file %s: there is no memory to read it", fileName);
        return false;
    }
    file.read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    readWhole = !file.failed();
    file.close();
    return true;
}

bool ModPlayer::reportLoad(const MyString& fileName, const ModLoad& result, std::int64_t size, bool readWhole)
{
    switch (result.problem) {
    case ModProblem::None: break;
    case ModProblem::ShortHeader:
        warning("Can't play music file %s: it holds %d of the %d header bytes", fileName, MyString(size),
                MyString(PATTERN_DATA_OFFSET));
        return false;
    default: warning("Can't play music file %s: broken condition %q", fileName, result.condition()); return false;
    }
    // The loader leaves zeros where the bytes did not come: silence and empty
    // notes, as if the file went on that way. A file long enough that still
    // ran short failed to read.
    if (result.missingBytes > 0)
        warning("Music file %s ends %d bytes early; they play as silence", fileName, MyString(result.missingBytes));
    else if (!readWhole)
        warning("Music file %s could not be read to its end; the rest plays as silence", fileName);
    // The end test after the first tick already finds the song position at
    // the song length: only that first moment of row 0 sounds.
    if (_modInfo.numPatterns == 0)
        warning("Music file %s has a song length of 0; it stops at its first row", fileName);
    return true;
}

void ModPlayer::start()
{
    _mixer->lock();
    if (!_playing && _loaded) {
        resetSong();
        _playing = true;
        _mixer->setPremixHook(premixCallback, this);
    }
    _mixer->unlock();
}

void ModPlayer::stop()
{
    const TracedCall traced(*this, "stop", __FILE__, __LINE__);
    _mixer->lock();
    if (_playing) {
        _mixer->setPremixHook(nullptr, nullptr);
        _playing = false;
    }
    _mixer->unlock();
    // The hook is gone, so the memory is freed without the lock.
    unload();
}

// --- The engine (audio thread) ----------------------------------------------

bool ModPlayer::premixCallback(void* userData, std::int8_t* buffer, int length)
{
    ModPlayer& player = *static_cast<ModPlayer*>(userData);
    if (!player._playing)
        return false;
    CallStack& stack = thread_record().stack;
    const int depth = stack.depth();
    try {
        player.render(buffer, length);
    } catch (const Cause& cause) {
        // An error of the module (a period that is no note) ends the song: it
        // is reported once, and the entries of the calls it left are removed.
        player.handle_error(cause, false);
        while (stack.depth() > depth)
            stack.pop();
        player._playing = false;
    }
    return player._playing;
}

void ModPlayer::render(std::int8_t* buffer, int length)
{
    std::memset(buffer, 0, static_cast<size_t>(length));
    // Tempo values are 32 or more, so at least 12 ticks per second.
    const int samplesPerTick = _mixer->getFrequency() / ((_song.songTempo * 50) / 125);
    while (length > 0) {
        if (_song.tickSamplesLeft == 0) {
            handleTick();
            _song.tickSamplesLeft = samplesPerTick;
        }
        const int n = _song.tickSamplesLeft < length ? _song.tickSamplesLeft : length;
        _song.tickSamplesLeft -= n;
        mixTracks(buffer, n);
        buffer += n;
        length -= n;
    }
}

void ModPlayer::handleTick()
{
    const TracedCall traced(*this, "handleTick", __FILE__, __LINE__);
    if (!_playing)
        return;
    if (_song.currentTick == 0) {
        if (m_debug_level > 0)
            trace("_currentPatternOrder=%d _currentPatternPos=%d", MyString(int(_song.currentPatternOrder)),
                  MyString(int(_song.currentPatternPos)));
        if (_rowListener != nullptr)
            _rowListener(_rowListenerData, _song.currentPatternOrder, _song.currentPatternPos);
        // In range: a row is read only while the song position is below the
        // song length (or at 0, first), and every order entry names a pattern
        // of the block.
        const std::uint8_t* row = _modInfo.patternsTable
                                  + _modInfo.patternOrders[_song.currentPatternOrder] * PATTERN_BYTES
                                  + _song.currentPatternPos * ROW_BYTES;
        for (int t = 0; t < NUM_TRACKS; ++t) {
            const std::uint8_t* note = row + t * NOTE_BYTES;
            handleNote(t, (std::uint32_t(note[0]) << 24) | (std::uint32_t(note[1]) << 16)
                              | (std::uint32_t(note[2]) << 8) | note[3]);
        }
        if (++_song.currentPatternPos == ROWS_PER_PATTERN) {
            ++_song.currentPatternOrder;
            _song.currentPatternPos = 0;
            if (m_debug_level > 0)
                trace(" = %d/%d", MyString(int(_song.currentPatternOrder)), MyString(int(_modInfo.numPatterns)));
        }
    }
    // On a row's first tick the effects already see the next row's position.
    for (int t = 0; t < NUM_TRACKS; ++t)
        handleEffect(t, _song.currentTick != 0);
    if (++_song.currentTick == _song.songSpeed)
        _song.currentTick = 0;
    // At or past the end: a break in the last row moves the position by two,
    // and a position jump may name a position past the song.
    if (_song.currentPatternOrder >= _modInfo.numPatterns) {
        if (m_debug_level > 0)
            trace("_currentPatternOrder == _modInfo.numPatterns");
        _playing = false;
    }
}

void ModPlayer::handleNote(int t, std::uint32_t word)
{
    Track& tk = _tracks[t];
    const std::uint16_t effectData = word & 0xFFF;
    const std::uint16_t samplePeriod = (word >> 16) & 0xFFF;
    const int sampleNumber = static_cast<int>(((word >> 12) & 0x0F) | ((word >> 24) & 0xF0));
    if (m_debug_level > 0)
        trace("ModPlayer::handleNote(%d) p=%d/%d sampleNumber=0x%X samplePeriod=0x%X effectData=0x%X tk->period=%d",
              MyString(t), MyString(int(_song.currentPatternPos)), MyString(int(_song.currentPatternOrder)),
              MyString(sampleNumber), MyString(int(samplePeriod)), MyString(int(effectData)), MyString(int(tk.period)));
    // Numbers above 31 name no sample of the format: the note keeps its sample.
    if (sampleNumber != 0 && sampleNumber <= NUM_SAMPLES) {
        tk.sample = &_modInfo.samples[sampleNumber - 1];
        tk.position = 0;
        tk.volume = tk.sample->volume > 64 ? 64 : tk.sample->volume;
    }
    if (samplePeriod != 0) {
        // Only the low nibble of the finetune byte is a finetune; a track
        // that never had a sample plays the untuned row (and is not mixed).
        const std::uint8_t finetune = tk.sample != nullptr ? (tk.sample->finetune & 0x0F) : 0;
        tk.periodIndex = findPeriodIndex(samplePeriod, finetune);
        const int effectNum = effectData >> 8;
        if (effectNum == EFFECT_TONE_PORTAMENTO || effectNum == EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE) {
            tk.portamentoTarget = periodTable[tk.periodIndex];
        } else {
            tk.period = periodTable[tk.periodIndex];
            tk.rate = CLOCK / tk.period;
        }
        tk.vibratoDepth = 0;
        tk.vibratoSpeed = 0;
        tk.vibratoPos = 0;
    }
    tk.effect = effectData;
}

std::uint16_t ModPlayer::findPeriodIndex(std::uint16_t period, std::uint8_t finetune)
{
    for (int i = 0; i < PERIODS_PER_ROW; ++i) {
        if (periodTable[i] == period)
            return static_cast<std::uint16_t>(i + finetune * PERIODS_PER_ROW);
    }
    raise_error("Invalid period=%d", MyString(int(period)));
}

void ModPlayer::mixTracks(std::int8_t* buffer, int count)
{
    const std::uint32_t frequency = static_cast<std::uint32_t>(_mixer->getFrequency());
    for (Track& tk : _tracks) {
        if (tk.sample == nullptr || tk.delayCount != 0 || count == 0)
            continue;
        const SampleInfo& sample = *tk.sample;
        const std::int8_t* table = _filterTables[tk.sample - _modInfo.samples];
        // No bytes (length 0, or no memory for them): nothing to play, loop or not.
        if (sample.data == nullptr || tk.rate <= 0)
            continue;
        const std::uint32_t step = fixedStep(static_cast<std::uint32_t>(tk.rate), frequency);
        if (step == 0)
            continue;
        const std::uint32_t length = toFixed(sample.len);
        const std::uint32_t loopStart = toFixed(sample.repeatPos);
        const std::uint32_t loopLength = toFixed(sample.repeatLen);
        const std::uint32_t loopEnd = loopStart + loopLength;
        std::uint32_t pos = tk.position;
        std::int8_t* out = buffer;
        int remaining = count;
        if (sample.repeatLen <= NO_LOOP_REPEAT_LEN) {
            if (pos < length) {
                std::uint32_t n = (length - pos - 1) / step + 1;
                if (n > static_cast<std::uint32_t>(remaining))
                    n = static_cast<std::uint32_t>(remaining);
                pos = mixSpan(out, static_cast<int>(n), pos, step, sample, table, tk.volume);
            }
        } else {
            while (remaining > 0) {
                // Back into the loop, keeping the fraction; also from further
                // than one loop length past its end (after a sample offset).
                if (pos >= loopEnd)
                    pos = loopStart + (pos - loopStart) % loopLength;
                std::uint32_t n = (loopEnd - pos - 1) / step + 1;
                if (n > static_cast<std::uint32_t>(remaining))
                    n = static_cast<std::uint32_t>(remaining);
                pos = mixSpan(out, static_cast<int>(n), pos, step, sample, table, tk.volume);
                out += n;
                remaining -= static_cast<int>(n);
            }
        }
        tk.position = pos;
    }
}
