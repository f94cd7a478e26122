// The inner loop of the module player: one track's stretch of output bytes,
// the three-tap filter, the volume and the clamped add, exactly as
// filteredSampleAt (below) and Mixer::addClamped define them, but fast.
//
// For steps below two bytes (every period of the table, vibrato included) the
// filter's outer taps lie at most one byte from the middle one, so a table
// made when the module loads holds, for each byte, the four values that the
// filter can give there (outer taps on the byte itself or on its neighbour,
// indices already limited to the sample); a stretch then needs one read per
// output byte and no index limits. Other steps take the plain formula.
//
// The table is four planes of one entry per sample byte, so that consecutive
// output bytes read nearby entries of one plane: sixteen outputs at a step
// below one byte (eight below two) fall on at most sixteen consecutive bytes,
// which one byte shuffle per plane fetches at once where the processor has
// it (SSSE3, checked at run time; WebAssembly SIMD in the web build, see
// Vectors.h). Elsewhere a loop of single reads serves.
//
// Audio thread; reads the sample and its table, writes only the output.
#ifndef QB_AUDIO_TRACKMIXER_H
#define QB_AUDIO_TRACKMIXER_H

#include <cstdint>

#include "audio/FixedPoint.h"
#include "audio/ModInfo.h"

// Entries of the filter table per sample byte.
constexpr int FILTER_TAPS = 4;
// Steps below this one are mixed from the table; longer ones by the formula.
constexpr std::uint32_t TABLE_STEP_LIMIT = 2 * FIXED_ONE;

// The filtered value of one output byte, the definition mixSpan keeps to:
// half the byte at pos plus a quarter of each of the bytes half a step
// before and after it, indices limited to the sample.
int filteredSampleAt(const SampleInfo& sample, std::uint32_t pos, std::uint32_t step);

// Fills table (FILTER_TAPS * sample.len bytes) from the sample's bytes.
void buildFilterTable(const SampleInfo& sample, std::int8_t* table);

// Adds n filtered bytes of the sample from pos on, step apart, at the volume
// (0..64), clamping each sum to -128..127; every position must lie inside
// the sample. The table may be null (the plain formula is used then).
// Returns the position after the stretch.
std::uint32_t mixSpan(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step, const SampleInfo& sample,
                      const std::int8_t* table, int volume);

// How mixSpan reads the table: byte shuffles, or single reads (the loop for
// processors without SSSE3). Both give the same bytes.
enum class TableReads { Shuffled, Single };

// What this processor allows; Shuffled is the default where it can run.
bool shuffledReadsSupported();
// Chooses the table reads of every later mixSpan call (tests compare the two
// ways). Answers false, changing nothing, when Shuffled cannot run here.
bool useTableReads(TableReads reads);
TableReads tableReadsInUse();

#endif
