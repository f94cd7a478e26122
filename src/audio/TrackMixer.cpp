// The track mixing loop; see TrackMixer.h. Audio thread.
#include "audio/TrackMixer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"

namespace {

// Which of the four table entries the filter takes at a position: bit 0 when
// the left tap falls on the previous byte, bit 1 when the right tap falls on
// the next one.
inline std::uint32_t tableIndex(std::uint32_t pos, std::uint32_t half)
{
    const std::uint32_t fraction = pos & 4095;
    return ((pos >> 12) << 2) | (fraction < half ? 1u : 0u) | (fraction + half >= 4096 ? 2u : 0u);
}

#if defined(__SSE2__)
// The table entries of four positions: 4 * byte index, minus the compare
// masks (-1 where true) for the left tap (once) and the right tap (twice).
inline void storeEntries(std::uint32_t* index, __m128i p, __m128i fractionMask, __m128i halfs, __m128i rightLimit,
                         __m128i byteMask)
{
    const __m128i fraction = _mm_and_si128(p, fractionMask);
    const __m128i left = _mm_cmpgt_epi32(halfs, fraction);
    const __m128i right = _mm_cmpgt_epi32(fraction, rightLimit);
    __m128i entry = _mm_and_si128(_mm_srli_epi32(p, 10), byteMask);
    entry = _mm_sub_epi32(_mm_sub_epi32(entry, left), _mm_add_epi32(right, right));
    _mm_store_si128(reinterpret_cast<__m128i*>(index), entry);
}

inline void gather16(std::int8_t* value, const std::int8_t* table, const std::uint32_t* index)
{
    value[0] = table[index[0]];
    value[1] = table[index[1]];
    value[2] = table[index[2]];
    value[3] = table[index[3]];
    value[4] = table[index[4]];
    value[5] = table[index[5]];
    value[6] = table[index[6]];
    value[7] = table[index[7]];
    value[8] = table[index[8]];
    value[9] = table[index[9]];
    value[10] = table[index[10]];
    value[11] = table[index[11]];
    value[12] = table[index[12]];
    value[13] = table[index[13]];
    value[14] = table[index[14]];
    value[15] = table[index[15]];
}
#endif

inline void addScaled(std::int8_t* out, int value, int volume)
{
    Mixer::addClamped(out, (value * volume) / 64);
}

}  // namespace

void buildFilterTable(const SampleInfo& sample, std::int8_t* table)
{
    const int last = static_cast<int>(sample.len) - 1;
    const std::int8_t* d = sample.data;
    for (int i = 0; i <= last; ++i) {
        const int left = i > 0 ? i - 1 : 0;
        const int right = i < last ? i + 1 : last;
        const int middle = d[i] >> 1;
        std::int8_t* entry = table + i * FILTER_TAPS;
        entry[0] = static_cast<std::int8_t>(middle + (d[i] >> 2) + (d[i] >> 2));
        entry[1] = static_cast<std::int8_t>(middle + (d[left] >> 2) + (d[i] >> 2));
        entry[2] = static_cast<std::int8_t>(middle + (d[i] >> 2) + (d[right] >> 2));
        entry[3] = static_cast<std::int8_t>(middle + (d[left] >> 2) + (d[right] >> 2));
    }
}

std::uint32_t mixSpan(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step, const SampleInfo& sample,
                      const std::int8_t* table, int volume)
{
    const std::uint32_t half = step >> 1;
    if (table == nullptr || half >= 4096) {
        for (; n > 0; --n, ++out, pos += step)
            addScaled(out, ModPlayer::filteredSampleAt(sample, pos, step), volume);
        return pos;
    }
#if defined(__SSE2__)
    // Sixteen bytes at a time: the table indices of four positions per
    // vector, the reads one by one, then volume, division and the clamped
    // add (a saturating byte add is exactly the clamp) sixteen wide.
    if (n >= 16) {
        alignas(16) std::uint32_t index[16];
        alignas(16) std::int8_t value[16];
        const __m128i steps = _mm_setr_epi32(0, static_cast<int>(step), static_cast<int>(2 * step),
                                             static_cast<int>(3 * step));
        const __m128i fourSteps = _mm_set1_epi32(static_cast<int>(4 * step));
        const __m128i fractionMask = _mm_set1_epi32(4095);
        const __m128i halfs = _mm_set1_epi32(static_cast<int>(half));
        const __m128i rightLimit = _mm_set1_epi32(static_cast<int>(4095 - half));
        const __m128i byteMask = _mm_set1_epi32(~3);
        const __m128i volumes = _mm_set1_epi16(static_cast<short>(volume));
        const __m128i roundMask = _mm_set1_epi16(63);
        const __m128i zero = _mm_setzero_si128();
        for (; n >= 16; n -= 16, out += 16) {
            const __m128i p0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(pos)), steps);
            const __m128i p1 = _mm_add_epi32(p0, fourSteps);
            const __m128i p2 = _mm_add_epi32(p1, fourSteps);
            const __m128i p3 = _mm_add_epi32(p2, fourSteps);
            storeEntries(index, p0, fractionMask, halfs, rightLimit, byteMask);
            storeEntries(index + 4, p1, fractionMask, halfs, rightLimit, byteMask);
            storeEntries(index + 8, p2, fractionMask, halfs, rightLimit, byteMask);
            storeEntries(index + 12, p3, fractionMask, halfs, rightLimit, byteMask);
            gather16(value, table, index);
            pos += 16 * step;
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(value));
            const __m128i sign = _mm_cmpgt_epi8(zero, v);
            __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(v, sign), volumes);
            __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(v, sign), volumes);
            // Division by 64 truncating toward zero: negative products round up.
            low = _mm_srai_epi16(_mm_add_epi16(low, _mm_and_si128(_mm_srai_epi16(low, 15), roundMask)), 6);
            high = _mm_srai_epi16(_mm_add_epi16(high, _mm_and_si128(_mm_srai_epi16(high, 15), roundMask)), 6);
            const __m128i scaled = _mm_packs_epi16(low, high);
            __m128i* target = reinterpret_cast<__m128i*>(out);
            _mm_storeu_si128(target, _mm_adds_epi8(_mm_loadu_si128(target), scaled));
        }
    }
#endif
    for (; n > 0; --n, ++out, pos += step)
        addScaled(out, table[tableIndex(pos, half)], volume);
    return pos;
}
