// Assembles the intro music's module record and writes it through ModWriter.
#include "SongModule.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "SongInstruments.h"
#include "SongScore.h"
#include "audio/ModWriter.h"
#include "sys/core/Assertion.h"

namespace {

const char* const SONG_NAME = "Quillbright: vorkel";

// The strict comparison keeps at least one zero byte after the name, so a field of n bytes takes
// at most n - 1 characters. Clearing the field first zeroes everything behind the text.
void copyName(char* field, std::size_t size, const char* name)
{
    QB_ASSERT(std::strlen(name) < size);
    std::memset(field, 0, size);
    std::memcpy(field, name, std::strlen(name));
}

}  // namespace

void writeSongFile(const std::string& directory)
{
    std::vector<SongSample> samples;
    synthesizeInstruments(samples);
    SongScore score;
    composeScore(score);
    QB_ASSERT(samples.size() <= static_cast<std::size_t>(NUM_SAMPLES));
    QB_ASSERT(!score.orders.empty() && score.orders.size() < static_cast<std::size_t>(NUM_PATTERNS));

    // Zeroed because the loop below fills only as many slots as there are instruments, nine here;
    // any slot after them keeps length 0 and a null data pointer.
    ModInfo module = {};
    copyName(module.songName, sizeof module.songName, SONG_NAME);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SongSample& from = samples[i];
        SampleInfo& to = module.samples[i];
        QB_ASSERT(from.data.size() % 2 == 0 && from.data.size() <= 65534);
        // Both values are in bytes, so a loop may end exactly at the sample's end but not beyond
        // it.
        QB_ASSERT(from.repeatPos + from.repeatLen <= from.data.size());
        copyName(to.name, sizeof to.name, from.name);
        to.len = static_cast<std::uint32_t>(from.data.size());
        to.finetune = from.finetune;
        to.volume = from.volume;
        to.repeatPos = from.repeatPos;
        // A repeat length of one word (2 bytes) is the format's "no loop".
        to.repeatLen = from.repeatLen != 0 ? from.repeatLen : 2;
        // The record borrows the bytes, so samples must stay alive and unresized until save
        // returns.
        to.data = const_cast<std::int8_t*>(from.data.data());
    }
    // This counts entries of the play order, not stored patterns: a pattern listed twice would
    // count twice.
    module.numPatterns = static_cast<std::uint8_t>(score.orders.size());
    for (std::size_t i = 0; i < score.orders.size(); ++i)
        module.patternOrders[i] = score.orders[i];
    // One block of PATTERN_BYTES per pattern, in index order, which the order list refers to.
    std::vector<std::uint8_t> patterns(score.patterns.size() * PATTERN_BYTES);
    for (std::size_t p = 0; p < score.patterns.size(); ++p)
        for (int row = 0; row < ROWS_PER_PATTERN; ++row)
            for (int track = 0; track < NUM_TRACKS; ++track)
                ModWriter::putNote(patterns.data(), static_cast<int>(p), row, track,
                                   score.patterns[p].cells[row][track]);
    module.patternsTable = patterns.data();

    if (!ModWriter::save(module, SONG_FILE_NAME, directory.c_str()))
        throw std::runtime_error("cannot write \"" + directory + "/" + SONG_FILE_NAME + "\"");
}
