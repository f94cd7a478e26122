// The module record of the 31-sample, four-channel MOD layout, as ModLoader
// fills it and ModWriter writes it. Plain data: a cleared record is all zero
// bytes; whoever fills it owns the buffers it points to.
#ifndef QB_AUDIO_MODINFO_H
#define QB_AUDIO_MODINFO_H

#include <cstdint>

// Sizes of the file layout.
constexpr int NUM_SAMPLES = 31;
constexpr int NUM_PATTERNS = 128;  // entries of the order table
constexpr int ROWS_PER_PATTERN = 64;
constexpr int NUM_TRACKS = 4;
constexpr int NOTE_BYTES = 4;
constexpr int ROW_BYTES = NUM_TRACKS * NOTE_BYTES;
constexpr int PATTERN_BYTES = ROWS_PER_PATTERN * ROW_BYTES;
// Offsets of the fixed part of the file.
constexpr int SAMPLE_HEADER_BYTES = 30;
constexpr int SONG_LENGTH_OFFSET = 20 + NUM_SAMPLES * SAMPLE_HEADER_BYTES;      // 950
constexpr int PATTERN_DATA_OFFSET = SONG_LENGTH_OFFSET + 2 + NUM_PATTERNS + 4;  // 1084
// A repeat length of this or less: the sample does not loop.
constexpr std::uint32_t NO_LOOP_REPEAT_LEN = 2;
// The largest module the layout describes: the fixed part, the pattern block
// up to pattern 255 (an order entry is a byte, and the block holds every
// pattern up to the highest entry) and 31 samples of 65535 words. A longer
// file cannot be a module.
constexpr int MAX_PATTERN_BLOCK = 256;
constexpr std::uint32_t MAX_SAMPLE_LEN = 65535 * 2;
constexpr std::int64_t MAX_MODULE_BYTES = PATTERN_DATA_OFFSET + std::int64_t(MAX_PATTERN_BLOCK) * PATTERN_BYTES
                                          + std::int64_t(NUM_SAMPLES) * MAX_SAMPLE_LEN;  // 4326398

struct SampleInfo {
    char name[23];  // 22 characters from the file and a NUL
    // Lengths in bytes (the file holds 16-bit word counts). Held in 32 bits so
    // that every length word, 32768 to 65535 included, is represented.
    std::uint32_t len;
    std::uint8_t finetune;  // the raw file byte; only its low nibble selects a period row
    std::uint8_t volume;    // default volume, 0..64
    std::uint32_t repeatPos;
    std::uint32_t repeatLen;  // NO_LOOP_REPEAT_LEN or less: the sample does not loop
    std::int8_t* data;        // len signed bytes, or null
};

struct ModInfo {
    char songName[21];
    SampleInfo samples[NUM_SAMPLES];
    std::uint8_t numPatterns;  // the song length: order-table entries played
    std::uint8_t patternOrders[NUM_PATTERNS];
    std::uint8_t* patternsTable;  // (highest order entry + 1) patterns of PATTERN_BYTES
};

// The highest pattern number in all 128 order entries, used or not: the
// pattern block holds patterns 0 to this one.
int highestPattern(const ModInfo& module);

#endif
