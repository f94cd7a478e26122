// ModWriter: writes a module record to a File in exactly the layout that
// ModPlayer::load reads (big-endian numbers, "M.K." signature). Used by the
// song generator, the test fixtures, the fuzz seed generator and the stress
// module of the benchmark. Runs on the caller's thread; holds no state.
#ifndef QB_AUDIO_MODWRITER_H
#define QB_AUDIO_MODWRITER_H

#include <cstdint>

#include "audio/ModInfo.h"

class File;

// One cell of a pattern: sample number 0..255 (0: none), period 0..4095
// (0: no new note), effect number 0..15 and its parameter.
struct ModNote {
    std::uint8_t sample;
    std::uint16_t period;
    std::uint8_t effect;
    std::uint8_t param;
};

class ModWriter {
public:
    // Writes the record to an open file; true when nothing failed. Sample
    // lengths and repeats are written as word counts (bytes / 2, at most
    // 65535); a sample with len bytes but no data is written as silence.
    static bool write(const ModInfo& module, File& file);
    // Opens name in directory for writing, writes and closes; true on success.
    static bool save(const ModInfo& module, const char* name, const char* directory);

    // The four bytes of a note, as the loader splits them.
    static void encodeNote(const ModNote& note, std::uint8_t* bytes);
    // Places a note into a pattern block.
    static void putNote(std::uint8_t* patternsTable, int pattern, int row, int track, const ModNote& note);
};

#endif
