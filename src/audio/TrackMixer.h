// The inner loop of the module player: one track's stretch of output bytes,
// the three-tap filter, the volume and the clamped add, exactly as
// ModPlayer::filteredSampleAt and Mixer::addClamped define them, but fast.
//
// For steps below 8192 (every period of the table, vibrato included) the
// filter's outer taps lie at most one byte from the middle one, so a table
// made when the module loads holds, for each byte, the four values that the
// filter can give there (outer taps on the byte itself or on its neighbour,
// indices already limited to the sample); a stretch then needs one read per
// output byte and no index limits. Other steps take the plain formula.
//
// Audio thread; reads the sample and its table, writes only the output.
#ifndef QB_AUDIO_TRACKMIXER_H
#define QB_AUDIO_TRACKMIXER_H

#include <cstdint>

#include "audio/ModInfo.h"

// Entries of the filter table per sample byte.
constexpr int FILTER_TAPS = 4;

// Fills table (FILTER_TAPS * sample.len bytes) from the sample's bytes.
void buildFilterTable(const SampleInfo& sample, std::int8_t* table);

// Adds n filtered bytes of the sample from pos on, step apart, at the volume
// (0..64), clamping each sum to -128..127; every position must lie inside
// the sample. The table may be null (the plain formula is used then).
// Returns the position after the stretch.
std::uint32_t mixSpan(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step, const SampleInfo& sample,
                      const std::int8_t* table, int volume);

#endif
