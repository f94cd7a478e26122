// The instruments of the intro music: eight-bit samples synthesised in code,
// with their loops, default volumes and finetunes. Keeps no state between
// calls (each has its own fixed-seed noise generator; no clock, no
// environment), so every call, on any thread, makes the same bytes.
//
// Tuning: every pitched sample repeats its waveform every 32, 64 or 128 bytes,
// so that the notes of the score name the same pitches on every instrument
// (lead and bell C-2 = C4, pad C-2 = C3, bass C-2 = C2), and carries finetune
// +1, which brings the 32-byte cycle from 17 cents flat to within 8 cents of
// concert pitch (A-2 on the lead plays 3546897 / 253 / 32 = 438 Hz).
// The drums are synthesised at the rate of the note the score plays them at
// (kick, snare and crash at C-3, the hi-hats at A-3).
#ifndef QB_MAKE_ASSETS_SONGINSTRUMENTS_H
#define QB_MAKE_ASSETS_SONGINSTRUMENTS_H

#include <cstdint>
#include <vector>

// Sample numbers as the module and the score use them (1-based).
enum SongInstrument : std::uint8_t {
    INSTR_KICK = 1,
    INSTR_SNARE,
    INSTR_HAT_CLOSED,
    INSTR_HAT_OPEN,
    INSTR_CRASH,
    INSTR_BASS,
    INSTR_LEAD,
    INSTR_PAD,
    INSTR_BELL,
};
constexpr int SONG_INSTRUMENT_COUNT = INSTR_BELL;

struct SongSample {
    const char* name;               // at most 22 characters
    std::vector<std::int8_t> data;  // an even number of bytes, at most 65534
    std::uint8_t finetune;          // the raw nibble: 1 is +1/8 semitone
    std::uint8_t volume;            // default volume 0..64: the mix level
    std::uint32_t repeatPos;        // loop start in bytes (even)
    std::uint32_t repeatLen;        // loop length in bytes (even); 0: no loop
};

// Fills samples with SONG_INSTRUMENT_COUNT instruments; entry i is sample i + 1.
void synthesizeInstruments(std::vector<SongSample>& samples);

#endif
