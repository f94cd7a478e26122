// The module player's constant tables.
#ifndef QB_AUDIO_MODTABLES_H
#define QB_AUDIO_MODTABLES_H

#include <cstdint>

// Sizes and declares the lookup tables for note periods and vibrato.
constexpr int PERIODS_PER_ROW = 36;
// One row per finetune 0..15: finetune 2, note 5 is entry 2 * 36 + 5 = 77.
constexpr int PERIOD_TABLE_SIZE = 16 * PERIODS_PER_ROW;
constexpr int VIBRATO_TABLE_SIZE = 64;

extern const std::uint16_t periodTable[PERIOD_TABLE_SIZE];
extern const std::int16_t vibratoTable[VIBRATO_TABLE_SIZE];

#endif
