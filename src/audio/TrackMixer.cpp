// The track mixing loop; see TrackMixer.h. Audio thread; the choice of table
// reads is an atomic that any thread may set and each stretch reads once.
#include "audio/TrackMixer.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The shuffled reads are compiled for SSSE3 function by function, so the
// build itself stays at the baseline instruction set.
#if defined(__SSE2__) && defined(__GNUC__)
#define QB_SHUFFLED_READS 1
#include <tmmintrin.h>
#define QB_SSSE3 __attribute__((target("ssse3")))
#endif

#include "audio/Mixer.h"

namespace {

// Where the filter's entry for a position lies: plane 1 when the left tap
// falls on the previous byte, plane 2 when the right tap falls on the next
// one, plane 3 for both, plane 0 for neither.
inline std::uint32_t tableIndex(std::uint32_t pos, std::uint32_t half, std::uint32_t len)
{
    const std::uint32_t fraction = fixedFraction(pos);
    return fixedByte(pos) + (fraction < half ? len : 0u) + (fraction + half >= FIXED_ONE ? 2 * len : 0u);
}

inline void addScaled(std::int8_t* out, int value, int volume)
{
    Mixer::addClamped(out, (value * volume) / 64);
}

#if defined(__SSE2__)
// The table indices of four positions: byte index, plus the plane offsets
// where the compare masks (-1 where true) say a tap falls on a neighbour.
inline void storeEntries(std::uint32_t* index, __m128i p, __m128i fractionMask, __m128i halfs, __m128i rightLimit,
                         __m128i leftPlane, __m128i rightPlane)
{
    const __m128i fraction = _mm_and_si128(p, fractionMask);
    const __m128i left = _mm_and_si128(_mm_cmpgt_epi32(halfs, fraction), leftPlane);
    const __m128i right = _mm_and_si128(_mm_cmpgt_epi32(fraction, rightLimit), rightPlane);
    const __m128i entry = _mm_add_epi32(_mm_srli_epi32(p, FIXED_SHIFT), _mm_add_epi32(left, right));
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

// Sixteen filter values times the volume, divided by 64 truncating toward
// zero (negative products round up), as signed bytes.
inline __m128i scaled(__m128i v, __m128i volumes)
{
    const __m128i roundMask = _mm_set1_epi16(63);
    const __m128i sign = _mm_cmpgt_epi8(_mm_setzero_si128(), v);
    __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(v, sign), volumes);
    __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(v, sign), volumes);
    low = _mm_srai_epi16(_mm_add_epi16(low, _mm_and_si128(_mm_srai_epi16(low, 15), roundMask)), 6);
    high = _mm_srai_epi16(_mm_add_epi16(high, _mm_and_si128(_mm_srai_epi16(high, 15), roundMask)), 6);
    return _mm_packs_epi16(low, high);
}

// A saturating byte add is exactly the clamped add.
inline void addSaturated(std::int8_t* out, __m128i values)
{
    __m128i* target = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(target, _mm_adds_epi8(_mm_loadu_si128(target), values));
}
#endif

// Single reads: the table indices of sixteen positions at a time in vectors,
// the reads one by one, then volume and clamped add sixteen wide; the rest
// one byte at a time.
std::uint32_t mixSingleReads(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step, std::uint32_t len,
                             const std::int8_t* table, int volume)
{
    const std::uint32_t half = step >> 1;
#if defined(__SSE2__)
    if (n >= 16) {
        alignas(16) std::uint32_t index[16];
        alignas(16) std::int8_t value[16];
        const __m128i steps = _mm_setr_epi32(0, static_cast<int>(step), static_cast<int>(2 * step),
                                             static_cast<int>(3 * step));
        const __m128i fourSteps = _mm_set1_epi32(static_cast<int>(4 * step));
        const __m128i fractionMask = _mm_set1_epi32(static_cast<int>(FIXED_FRACTION_MASK));
        const __m128i halfs = _mm_set1_epi32(static_cast<int>(half));
        const __m128i rightLimit = _mm_set1_epi32(static_cast<int>(FIXED_FRACTION_MASK - half));
        const __m128i leftPlane = _mm_set1_epi32(static_cast<int>(len));
        const __m128i rightPlane = _mm_set1_epi32(static_cast<int>(2 * len));
        const __m128i volumes = _mm_set1_epi16(static_cast<short>(volume));
        for (; n >= 16; n -= 16, out += 16) {
            const __m128i p0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(pos)), steps);
            const __m128i p1 = _mm_add_epi32(p0, fourSteps);
            const __m128i p2 = _mm_add_epi32(p1, fourSteps);
            const __m128i p3 = _mm_add_epi32(p2, fourSteps);
            storeEntries(index, p0, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            storeEntries(index + 4, p1, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            storeEntries(index + 8, p2, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            storeEntries(index + 12, p3, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            gather16(value, table, index);
            pos += 16 * step;
            addSaturated(out, scaled(_mm_load_si128(reinterpret_cast<const __m128i*>(value)), volumes));
        }
    }
#endif
    for (; n > 0; --n, ++out, pos += step)
        addScaled(out, table[tableIndex(pos, half, len)], volume);
    return pos;
}

#if defined(QB_SHUFFLED_READS)
// The constants of one stretch for the shuffles.
struct ShuffleSteps {
    __m128i low;         // 0, 1, ..., 7 steps, 16-bit
    __m128i high;        // 8 to 15 steps (steps below one byte only)
    __m128i halfs;       // half a step: below it the left tap is on the previous byte
    __m128i rightLimit;  // above it the right tap is on the next byte
};

// Loads 16 entries of each plane from the byte index of the first position
// on, or from the last 16 bytes where the sample ends sooner; the returned
// offset is the first position's byte within them.
inline const std::int8_t* shuffleBase(const std::int8_t* table, std::uint32_t len, std::uint32_t pos,
                                      std::uint32_t& offset)
{
    const std::uint32_t first = fixedByte(pos);
    const std::uint32_t base = first < len - 16 ? first : len - 16;
    offset = first - base;
    return table + base;
}

// The 16 table entries of 16 positions step apart, step below one byte: the
// positions relative to the first one's byte fit 16 bits (at most 65520) and
// fall on at most 16 consecutive bytes; both taps never leave the byte.
// Lanes past the stretch's end get some value of the loaded entries (a shuffle
// index keeps its low four bits); the caller does not keep them.
QB_SSSE3 inline __m128i narrowEntries(const std::int8_t* table, std::uint32_t len, std::uint32_t pos,
                                      const ShuffleSteps& s)
{
    std::uint32_t first = 0;
    const std::int8_t* at = shuffleBase(table, len, pos, first);
    const __m128i fraction = _mm_set1_epi16(static_cast<short>(fixedFraction(pos)));
    const __m128i fractionMask = _mm_set1_epi16(static_cast<short>(FIXED_FRACTION_MASK));
    const __m128i lowPos = _mm_add_epi16(fraction, s.low);
    const __m128i highPos = _mm_add_epi16(fraction, s.high);
    const __m128i lowFraction = _mm_and_si128(lowPos, fractionMask);
    const __m128i highFraction = _mm_and_si128(highPos, fractionMask);
    const __m128i left = _mm_packs_epi16(_mm_cmpgt_epi16(s.halfs, lowFraction), _mm_cmpgt_epi16(s.halfs, highFraction));
    const __m128i right = _mm_packs_epi16(_mm_cmpgt_epi16(lowFraction, s.rightLimit),
                                          _mm_cmpgt_epi16(highFraction, s.rightLimit));
    const __m128i bytes = _mm_add_epi8(
        _mm_packus_epi16(_mm_srli_epi16(lowPos, FIXED_SHIFT), _mm_srli_epi16(highPos, FIXED_SHIFT)),
        _mm_set1_epi8(static_cast<char>(first)));
    // A shuffle index with its top bit set gives 0: each plane gives only the
    // lanes whose taps it holds.
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i middle = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                            _mm_or_si128(bytes, _mm_or_si128(left, right)));
    const __m128i previous = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + len)),
                                              _mm_or_si128(bytes, _mm_xor_si128(left, ones)));
    const __m128i next = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * len)),
                                          _mm_or_si128(bytes, _mm_xor_si128(right, ones)));
    return _mm_or_si128(middle, _mm_or_si128(previous, next));
}

// The 8 table entries of 8 positions step apart, step below two bytes, in the low
// half: relative positions fit 16 bits (at most 61432) and fall on at most 15
// consecutive bytes; both taps may leave the byte.
QB_SSSE3 inline __m128i wideEntries(const std::int8_t* table, std::uint32_t len, std::uint32_t pos,
                                    const ShuffleSteps& s)
{
    std::uint32_t first = 0;
    const std::int8_t* at = shuffleBase(table, len, pos, first);
    const __m128i positions = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(fixedFraction(pos))), s.low);
    const __m128i fraction = _mm_and_si128(positions, _mm_set1_epi16(static_cast<short>(FIXED_FRACTION_MASK)));
    const __m128i left16 = _mm_cmpgt_epi16(s.halfs, fraction);
    const __m128i right16 = _mm_cmpgt_epi16(fraction, s.rightLimit);
    const __m128i left = _mm_packs_epi16(left16, left16);
    const __m128i right = _mm_packs_epi16(right16, right16);
    const __m128i byte16 = _mm_srli_epi16(positions, FIXED_SHIFT);
    const __m128i bytes = _mm_add_epi8(_mm_packus_epi16(byte16, byte16), _mm_set1_epi8(static_cast<char>(first)));
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i notLeft = _mm_xor_si128(left, ones);
    const __m128i notRight = _mm_xor_si128(right, ones);
    const __m128i neither = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                             _mm_or_si128(bytes, _mm_or_si128(left, right)));
    const __m128i previous = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + len)),
                                              _mm_or_si128(bytes, _mm_or_si128(notLeft, right)));
    const __m128i next = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * len)),
                                          _mm_or_si128(bytes, _mm_or_si128(left, notRight)));
    const __m128i both = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3 * len)),
                                          _mm_or_si128(bytes, _mm_or_si128(notLeft, notRight)));
    return _mm_or_si128(_mm_or_si128(neither, previous), _mm_or_si128(next, both));
}

// Shuffled reads, sixteen outputs at a time; a last group of fewer is added
// through a copy, so that no byte outside the stretch is touched. Needs
// planes of at least 16 bytes (len apart) and a step below TABLE_STEP_LIMIT.
QB_SSSE3 std::uint32_t mixShuffledReads(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step,
                                        std::uint32_t len, const std::int8_t* table, int volume)
{
    const std::uint32_t half = step >> 1;
    ShuffleSteps s;
    s.low = _mm_setr_epi16(0, static_cast<short>(step), static_cast<short>(2 * step), static_cast<short>(3 * step),
                           static_cast<short>(4 * step), static_cast<short>(5 * step), static_cast<short>(6 * step),
                           static_cast<short>(7 * step));
    s.high = _mm_add_epi16(s.low, _mm_set1_epi16(static_cast<short>(8 * step)));
    s.halfs = _mm_set1_epi16(static_cast<short>(half));
    s.rightLimit = _mm_set1_epi16(static_cast<short>(FIXED_FRACTION_MASK - half));
    const __m128i volumes = _mm_set1_epi16(static_cast<short>(volume));
    const bool narrow = step < FIXED_ONE;
    while (n > 0) {
        __m128i entries;
        if (narrow) {
            entries = narrowEntries(table, len, pos, s);
        } else {
            const __m128i low = wideEntries(table, len, pos, s);
            entries = n > 8 ? _mm_unpacklo_epi64(low, wideEntries(table, len, pos + 8 * step, s)) : low;
        }
        const __m128i values = scaled(entries, volumes);
        const int done = n < 16 ? n : 16;
        if (done == 16) {
            addSaturated(out, values);
        } else {
            alignas(16) std::int8_t part[16];
            std::memcpy(part, out, static_cast<size_t>(done));
            addSaturated(part, values);
            std::memcpy(out, part, static_cast<size_t>(done));
        }
        out += done;
        n -= done;
        pos += static_cast<std::uint32_t>(done) * step;
    }
    return pos;
}
#endif

std::atomic<TableReads>& readsInUse()
{
    static std::atomic<TableReads> reads(shuffledReadsSupported() ? TableReads::Shuffled : TableReads::Single);
    return reads;
}

}  // namespace

int filteredSampleAt(const SampleInfo& sample, std::uint32_t pos, std::uint32_t step)
{
    const int last = static_cast<int>(sample.len) - 1;
    const std::uint32_t half = step >> 1;
    int i = fixedByteSigned(pos);
    int j = fixedByteSigned(pos - half);
    int k = fixedByteSigned(pos + half);
    i = i < 0 ? 0 : (i > last ? last : i);
    j = j < 0 ? 0 : (j > last ? last : j);
    k = k < 0 ? 0 : (k > last ? last : k);
    return (sample.data[i] >> 1) + (sample.data[j] >> 2) + (sample.data[k] >> 2);
}

void buildFilterTable(const SampleInfo& sample, std::int8_t* table)
{
    const int last = static_cast<int>(sample.len) - 1;
    const std::int8_t* d = sample.data;
    std::int8_t* neither = table;
    std::int8_t* previous = table + sample.len;
    std::int8_t* next = table + 2 * sample.len;
    std::int8_t* both = table + 3 * sample.len;
    for (int i = 0; i <= last; ++i) {
        const int left = i > 0 ? i - 1 : 0;
        const int right = i < last ? i + 1 : last;
        const int middle = d[i] >> 1;
        neither[i] = static_cast<std::int8_t>(middle + (d[i] >> 2) + (d[i] >> 2));
        previous[i] = static_cast<std::int8_t>(middle + (d[left] >> 2) + (d[i] >> 2));
        next[i] = static_cast<std::int8_t>(middle + (d[i] >> 2) + (d[right] >> 2));
        both[i] = static_cast<std::int8_t>(middle + (d[left] >> 2) + (d[right] >> 2));
    }
}

std::uint32_t mixSpan(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step, const SampleInfo& sample,
                      const std::int8_t* table, int volume)
{
    // At volume 0 every byte adds 0: only the position moves.
    if (volume == 0)
        return pos + static_cast<std::uint32_t>(n) * step;
    if (table == nullptr || step >= TABLE_STEP_LIMIT) {
        for (; n > 0; --n, ++out, pos += step)
            addScaled(out, filteredSampleAt(sample, pos, step), volume);
        return pos;
    }
#if defined(QB_SHUFFLED_READS)
    if (readsInUse().load(std::memory_order_relaxed) == TableReads::Shuffled) {
        if (sample.len >= 16)
            return mixShuffledReads(out, n, pos, step, sample.len, table, volume);
        // A shorter sample (a tiny loop of a chip sound) is read from planes
        // padded to 16 bytes, so that the shuffles' loads stay in bounds.
        alignas(16) std::int8_t padded[FILTER_TAPS * 16] = {};
        for (int plane = 0; plane < FILTER_TAPS; ++plane)
            std::memcpy(padded + plane * 16, table + plane * sample.len, sample.len);
        return mixShuffledReads(out, n, pos, step, 16, padded, volume);
    }
#endif
    return mixSingleReads(out, n, pos, step, sample.len, table, volume);
}

bool shuffledReadsSupported()
{
#if defined(QB_SHUFFLED_READS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

bool useTableReads(TableReads reads)
{
    if (reads == TableReads::Shuffled && !shuffledReadsSupported())
        return false;
    readsInUse().store(reads, std::memory_order_relaxed);
    return true;
}

TableReads tableReadsInUse()
{
    return readsInUse().load(std::memory_order_relaxed);
}
