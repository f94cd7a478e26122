// The track mixing loop; see TrackMixer.h. Audio thread; the choice of table
// reads is an atomic that any thread may set and each stretch reads once.
#include "audio/TrackMixer.h"

#include <atomic>
#include <cstring>

#include "audio/Mixer.h"
#include "audio/Vectors.h"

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

#if defined(QB_VECTORS)
using vec::Vector;

// The table indices of four positions: byte index, plus the plane offsets
// where the compare masks (-1 where true) say a tap falls on a neighbour.
inline void storeEntries(std::uint32_t* index, Vector p, Vector fractionMask, Vector halfs, Vector rightLimit,
                         Vector leftPlane, Vector rightPlane)
{
    const Vector fraction = vec::bitAnd(p, fractionMask);
    const Vector left = vec::bitAnd(vec::greater32(halfs, fraction), leftPlane);
    const Vector right = vec::bitAnd(vec::greater32(fraction, rightLimit), rightPlane);
    vec::store(index, vec::add32(vec::shiftRightUnsigned32<FIXED_SHIFT>(p), vec::add32(left, right)));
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
inline Vector scaled(Vector v, Vector volumes)
{
    const Vector roundMask = vec::splat16(63);
    Vector low = vec::multiply16(vec::widenLow8(v), volumes);
    Vector high = vec::multiply16(vec::widenHigh8(v), volumes);
    low = vec::shiftRight16<6>(vec::add16(low, vec::bitAnd(vec::shiftRight16<15>(low), roundMask)));
    high = vec::shiftRight16<6>(vec::add16(high, vec::bitAnd(vec::shiftRight16<15>(high), roundMask)));
    return vec::narrow16(low, high);
}

// A saturating byte add is exactly the clamped add.
inline void addSaturated(std::int8_t* out, Vector values)
{
    vec::store(out, vec::addSaturated8(vec::load(out), values));
}
#endif

// Single reads: the table indices of sixteen positions at a time in vectors,
// the reads one by one, then volume and clamped add sixteen wide; the rest
// one byte at a time.
std::uint32_t mixSingleReads(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step, std::uint32_t len,
                             const std::int8_t* table, int volume)
{
    const std::uint32_t half = step >> 1;
#if defined(QB_VECTORS)
    if (n >= 16) {
        alignas(16) std::uint32_t index[16];
        alignas(16) std::int8_t value[16];
        const Vector steps = vec::make32(0, step, 2 * step, 3 * step);
        const Vector fourSteps = vec::splat32(4 * step);
        const Vector fractionMask = vec::splat32(FIXED_FRACTION_MASK);
        const Vector halfs = vec::splat32(half);
        const Vector rightLimit = vec::splat32(FIXED_FRACTION_MASK - half);
        const Vector leftPlane = vec::splat32(len);
        const Vector rightPlane = vec::splat32(2 * len);
        const Vector volumes = vec::splat16(volume);
        for (; n >= 16; n -= 16, out += 16) {
            const Vector p0 = vec::add32(vec::splat32(pos), steps);
            const Vector p1 = vec::add32(p0, fourSteps);
            const Vector p2 = vec::add32(p1, fourSteps);
            const Vector p3 = vec::add32(p2, fourSteps);
            storeEntries(index, p0, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            storeEntries(index + 4, p1, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            storeEntries(index + 8, p2, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            storeEntries(index + 12, p3, fractionMask, halfs, rightLimit, leftPlane, rightPlane);
            gather16(value, table, index);
            pos += 16 * step;
            addSaturated(out, scaled(vec::load(value), volumes));
        }
    }
#endif
    for (; n > 0; --n, ++out, pos += step)
        addScaled(out, table[tableIndex(pos, half, len)], volume);
    return pos;
}

#if defined(QB_SHUFFLES)
// The constants of one stretch for the shuffles.
struct ShuffleSteps {
    Vector low;         // 0, 1, ..., 7 steps, 16-bit
    Vector high;        // 8 to 15 steps (steps below one byte only)
    Vector halfs;       // half a step: below it the left tap is on the previous byte
    Vector rightLimit;  // above it the right tap is on the next byte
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
// Lanes past the stretch's end get some value (or 0); the caller does not
// keep them.
QB_SHUFFLE_CODE inline Vector narrowEntries(const std::int8_t* table, std::uint32_t len, std::uint32_t pos,
                                            const ShuffleSteps& s)
{
    std::uint32_t first = 0;
    const std::int8_t* at = shuffleBase(table, len, pos, first);
    const Vector fraction = vec::splat16(static_cast<int>(fixedFraction(pos)));
    const Vector fractionMask = vec::splat16(static_cast<int>(FIXED_FRACTION_MASK));
    const Vector lowPos = vec::add16(fraction, s.low);
    const Vector highPos = vec::add16(fraction, s.high);
    const Vector lowFraction = vec::bitAnd(lowPos, fractionMask);
    const Vector highFraction = vec::bitAnd(highPos, fractionMask);
    const Vector left = vec::narrow16(vec::greater16(s.halfs, lowFraction), vec::greater16(s.halfs, highFraction));
    const Vector right = vec::narrow16(vec::greater16(lowFraction, s.rightLimit),
                                       vec::greater16(highFraction, s.rightLimit));
    const Vector bytes = vec::add8(vec::narrowUnsigned16(vec::shiftRightUnsigned16<FIXED_SHIFT>(lowPos),
                                                         vec::shiftRightUnsigned16<FIXED_SHIFT>(highPos)),
                                   vec::splat8(static_cast<int>(first)));
    // A shuffle index with its top bit set gives 0: each plane gives only the
    // lanes whose taps it holds.
    const Vector ones = vec::splat8(-1);
    const Vector middle = vec::shuffle(vec::load(at), vec::bitOr(bytes, vec::bitOr(left, right)));
    const Vector previous = vec::shuffle(vec::load(at + len), vec::bitOr(bytes, vec::bitXor(left, ones)));
    const Vector next = vec::shuffle(vec::load(at + 2 * len), vec::bitOr(bytes, vec::bitXor(right, ones)));
    return vec::bitOr(middle, vec::bitOr(previous, next));
}

// The 8 table entries of 8 positions step apart, step below two bytes, in the low
// half: relative positions fit 16 bits (at most 61432) and fall on at most 15
// consecutive bytes; both taps may leave the byte.
QB_SHUFFLE_CODE inline Vector wideEntries(const std::int8_t* table, std::uint32_t len, std::uint32_t pos,
                                          const ShuffleSteps& s)
{
    std::uint32_t first = 0;
    const std::int8_t* at = shuffleBase(table, len, pos, first);
    const Vector positions = vec::add16(vec::splat16(static_cast<int>(fixedFraction(pos))), s.low);
    const Vector fraction = vec::bitAnd(positions, vec::splat16(static_cast<int>(FIXED_FRACTION_MASK)));
    const Vector left16 = vec::greater16(s.halfs, fraction);
    const Vector right16 = vec::greater16(fraction, s.rightLimit);
    const Vector left = vec::narrow16(left16, left16);
    const Vector right = vec::narrow16(right16, right16);
    const Vector byte16 = vec::shiftRightUnsigned16<FIXED_SHIFT>(positions);
    const Vector bytes = vec::add8(vec::narrowUnsigned16(byte16, byte16), vec::splat8(static_cast<int>(first)));
    const Vector ones = vec::splat8(-1);
    const Vector notLeft = vec::bitXor(left, ones);
    const Vector notRight = vec::bitXor(right, ones);
    const Vector neither = vec::shuffle(vec::load(at), vec::bitOr(bytes, vec::bitOr(left, right)));
    const Vector previous = vec::shuffle(vec::load(at + len), vec::bitOr(bytes, vec::bitOr(notLeft, right)));
    const Vector next = vec::shuffle(vec::load(at + 2 * len), vec::bitOr(bytes, vec::bitOr(left, notRight)));
    const Vector both = vec::shuffle(vec::load(at + 3 * len), vec::bitOr(bytes, vec::bitOr(notLeft, notRight)));
    return vec::bitOr(vec::bitOr(neither, previous), vec::bitOr(next, both));
}

// Shuffled reads, sixteen outputs at a time; a last group of fewer is added
// through a copy, so that no byte outside the stretch is touched. Needs
// planes of at least 16 bytes (len apart) and a step below TABLE_STEP_LIMIT.
QB_SHUFFLE_CODE std::uint32_t mixShuffledReads(std::int8_t* out, int n, std::uint32_t pos, std::uint32_t step,
                                               std::uint32_t len, const std::int8_t* table, int volume)
{
    const int half = static_cast<int>(step >> 1);
    const int s16 = static_cast<int>(step);
    ShuffleSteps s;
    s.low = vec::make16(0, s16, 2 * s16, 3 * s16, 4 * s16, 5 * s16, 6 * s16, 7 * s16);
    s.high = vec::add16(s.low, vec::splat16(8 * s16));
    s.halfs = vec::splat16(half);
    s.rightLimit = vec::splat16(static_cast<int>(FIXED_FRACTION_MASK) - half);
    const Vector volumes = vec::splat16(volume);
    const bool narrow = step < FIXED_ONE;
    while (n > 0) {
        Vector entries;
        if (narrow) {
            entries = narrowEntries(table, len, pos, s);
        } else {
            const Vector low = wideEntries(table, len, pos, s);
            entries = n > 8 ? vec::lowHalves(low, wideEntries(table, len, pos + 8 * step, s)) : low;
        }
        const Vector values = scaled(entries, volumes);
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
#if defined(QB_SHUFFLES)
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
#if defined(QB_SHUFFLES) && defined(__SSE2__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
#elif defined(QB_SHUFFLES)
    return true;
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
