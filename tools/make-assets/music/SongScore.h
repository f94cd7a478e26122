// The composition of the intro music: patterns of four tracks and the order in
// which they play. Keeps no state between calls: each call fills the score it
// is given, on the calling thread.
#ifndef QB_MAKE_ASSETS_SONGSCORE_H
#define QB_MAKE_ASSETS_SONGSCORE_H

#include <cstdint>
#include <vector>

#include "audio/ModWriter.h"

struct SongPattern {
    ModNote cells[ROWS_PER_PATTERN][NUM_TRACKS];
};

struct SongScore {
    std::vector<SongPattern> patterns;
    std::vector<std::uint8_t> orders;  // pattern numbers, in playing order
};

// Fills score with the whole song. A slip in the composition (a note outside
// C-1..B-3, two effects on one cell, a row past 63) is a failed assertion.
void composeScore(SongScore& score);

#endif
