// Test fixture for the audio suites: ModBuilder makes a byte-exact module in
// code, written through ModWriter, the loader's counterpart.
//
//     ModBuilder mod;
//     mod.sample(1).data = {0, 64, 127, 64};
//     mod.cell(0, 0, 0) = {1, 428, EFFECT_SET_VOLUME, 0x20};
//     std::vector<std::uint8_t> bytes = mod.bytes();  // edit or truncate at will
#ifndef QB_TESTS_MODBUILDER_H
#define QB_TESTS_MODBUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "audio/ModWriter.h"
#include "support/TempDir.h"

// Writes a file image into the directory; returns its path.
std::string writeBytes(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes);

class ModBuilder {
public:
    struct Sample {
        std::string name;
        std::vector<std::int8_t> data;  // an even number of bytes is written exactly
        std::uint8_t finetune = 0;
        std::uint8_t volume = 64;
        std::uint32_t repeatPos = 0;  // in bytes
        std::uint32_t repeatLen = 0;  // in bytes; 2 or less: no loop
    };

    ModBuilder();

    std::string songName;
    int songLength = 1;
    std::uint8_t orders[NUM_PATTERNS] = {};

    // Sample number 1..31.
    Sample& sample(int number);
    // The note of a track in a row of a pattern; patterns not named by the
    // order table are not written.
    ModNote& cell(int pattern, int row, int track);

    // The module's file image.
    std::vector<std::uint8_t> bytes() const;

    // Offsets into the file image, for tests that edit it.
    static int sampleHeaderOffset(int number) { return 20 + (number - 1) * SAMPLE_HEADER_BYTES; }
    static int noteOffset(int pattern, int row, int track)
    {
        return PATTERN_DATA_OFFSET + pattern * PATTERN_BYTES + row * ROW_BYTES + track * NOTE_BYTES;
    }

private:
    Sample m_samples[NUM_SAMPLES];
    std::vector<std::vector<ModNote>> m_patterns;
};

#endif
