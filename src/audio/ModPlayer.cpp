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
#include "sys/util/FilePath.h"

namespace {

const char* const CONDITION_REPEAT = "si->len == 0 || si->repeatPos + si->repeatLen <= si->len";
const char* const CONDITION_SONG_LENGTH = "_modInfo.numPatterns < NUM_PATTERNS";
const char* const CONDITION_PATTERNS = "_modInfo.patternsTable";

// The bytes of the file that the loader asked for: the header, the patterns
// and each sample it made room for.
std::int32_t loadedFileBytes(const ModInfo& module)
{
    std::int32_t bytes = PATTERN_DATA_OFFSET + (highestPattern(module) + 1) * PATTERN_BYTES;
    for (const SampleInfo& si : module.samples)
        if (si.data != nullptr)
            bytes += si.len;
    return bytes;
}

}  // namespace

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

const char* ModPlayer::load(File& file)
{
    enter("load", __FILE__, __LINE__);
    unload();
    file.read(_modInfo.songName, 20);
    _modInfo.songName[20] = '\0';
    if (m_debug_level > 0)
        trace("songName = '%s'", _modInfo.songName);

    for (int i = 0; i < NUM_SAMPLES; ++i) {
        SampleInfo* si = &_modInfo.samples[i];
        file.read(si->name, 22);
        si->name[22] = '\0';
        si->len = file.readWordBE() * 2u;
        si->finetune = file.readByte();
        si->volume = file.readByte();
        si->repeatPos = file.readWordBE() * 2u;
        si->repeatLen = file.readWordBE() * 2u;
        si->data = nullptr;
        if (m_debug_level > 0)
            trace("sample=%d name='%s' len=%d vol=%d", MyString(i), si->name, MyString(int(si->len)),
                  MyString(int(si->volume)));
        if (!(si->len == 0 || si->repeatPos + si->repeatLen <= si->len)) {
            std::memset(&_modInfo, 0, sizeof _modInfo);
            leave(__FILE__, __LINE__);
            return CONDITION_REPEAT;
        }
    }
    _modInfo.numPatterns = file.readByte();
    if (!(_modInfo.numPatterns < NUM_PATTERNS)) {
        std::memset(&_modInfo, 0, sizeof _modInfo);
        leave(__FILE__, __LINE__);
        return CONDITION_SONG_LENGTH;
    }
    file.readByte();
    file.read(_modInfo.patternOrders, NUM_PATTERNS);
    file.readLongBE();

    const int patterns = highestPattern(_modInfo) + 1;
    if (m_debug_level > 0)
        trace("numPatterns=%d", MyString(patterns));
    // Zero-filled, so that a short file leaves silence and empty notes, never
    // undefined bytes: the loader does not consult the file's error flag.
    const std::int32_t patternBytes = patterns * PATTERN_BYTES;
    _modInfo.patternsTable = new (std::nothrow) std::uint8_t[static_cast<size_t>(patternBytes)]();
    if (_modInfo.patternsTable == nullptr) {
        std::memset(&_modInfo, 0, sizeof _modInfo);
        leave(__FILE__, __LINE__);
        return CONDITION_PATTERNS;
    }
    _loaded = true;
    file.read(_modInfo.patternsTable, patternBytes);
    for (SampleInfo& si : _modInfo.samples) {
        if (si.len == 0)
            continue;
        si.data = new (std::nothrow) std::int8_t[si.len]();
        if (si.data != nullptr)
            file.read(si.data, static_cast<std::int32_t>(si.len));
    }
    // The mixing loop's tables; without one (no memory) a sample is mixed by
    // the plain formula.
    for (int i = 0; i < NUM_SAMPLES; ++i) {
        const SampleInfo& si = _modInfo.samples[i];
        if (si.data == nullptr)
            continue;
        _filterTables[i] = new (std::nothrow) std::int8_t[static_cast<size_t>(si.len) * FILTER_TAPS];
        if (_filterTables[i] != nullptr)
            buildFilterTable(si, _filterTables[i]);
    }
    leave(__FILE__, __LINE__);
    return nullptr;
}

void ModPlayer::unload()
{
    if (!_loaded)
        return;
    delete[] _modInfo.patternsTable;
    for (SampleInfo& si : _modInfo.samples)
        delete[] si.data;
    for (std::int8_t*& table : _filterTables) {
        delete[] table;
        table = nullptr;
    }
    std::memset(&_modInfo, 0, sizeof _modInfo);
    _loaded = false;
}

void ModPlayer::resetSong()
{
    _song = SongState();
    std::memset(_tracks, 0, sizeof _tracks);
}

void ModPlayer::play(const MyString& fileName)
{
    enter("play", __FILE__, __LINE__);
    _mixer->lock();
    const bool playing = _playing;
    _mixer->unlock();
    if (playing) {
        leave(__FILE__, __LINE__);
        return;
    }
    // Not playing means the hook is not installed: the audio thread does not
    // touch the record, so the module is read and parsed without the lock.
    const FilePath path(MyString::join_path(_directory, fileName));
    if (!path.exists()) {
        warning("Can't find music file %s", fileName);
        leave(__FILE__, __LINE__);
        return;
    }
    // Only a regular file is opened: a pipe would hold the program until some
    // writer came, and a directory opens but holds no bytes.
    const char* problem = nullptr;
    if (path.is_directory())
        problem = "it is a directory";
    else if (!path.is_regular_file())
        problem = "it is not a regular file";
    File file(false);
    if (problem == nullptr && !file.open(fileName.c_str(), _directory.c_str(), "rb"))
        problem = "it cannot be opened for reading";
    if (problem != nullptr) {
        warning("Can't play music file %s: %s", fileName, problem);
        leave(__FILE__, __LINE__);
        return;
    }
    const std::int32_t size = file.getSize();
    if (size < PATTERN_DATA_OFFSET) {
        warning("Can't play music file %s: it holds %d of the %d header bytes", fileName, MyString(size),
                MyString(PATTERN_DATA_OFFSET));
        leave(__FILE__, __LINE__);
        return;
    }
    const char* broken = load(file);
    const bool ranShort = file.failed();
    file.close();
    if (broken != nullptr) {
        warning("Can't play music file %s: broken condition %q", fileName, broken);
        leave(__FILE__, __LINE__);
        return;
    }
    if (ranShort) {
        // The loader leaves zeros where the bytes did not come: silence and
        // empty notes, as if the file went on that way. A file long enough
        // that still ran short failed to read.
        const std::int32_t missing = loadedFileBytes(_modInfo) - size;
        if (missing > 0)
            warning("Music file %s ends %d bytes early; they play as silence", fileName, MyString(missing));
        else
            warning("Music file %s could not be read to its end; the rest plays as silence", fileName);
    }
    _mixer->lock();
    resetSong();
    _playing = true;
    _mixer->setPremixHook(premixCallback, this);
    _mixer->unlock();
    leave(__FILE__, __LINE__);
}

void ModPlayer::stop()
{
    enter("stop", __FILE__, __LINE__);
    _mixer->lock();
    if (_playing) {
        _mixer->setPremixHook(nullptr, nullptr);
        _playing = false;
    }
    _mixer->unlock();
    // The hook is gone, so the memory is freed without the lock.
    unload();
    leave(__FILE__, __LINE__);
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
    enter("handleTick", __FILE__, __LINE__);
    if (!_playing) {
        leave(__FILE__, __LINE__);
        return;
    }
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
    leave(__FILE__, __LINE__);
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
