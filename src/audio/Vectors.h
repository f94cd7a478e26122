// The 128-bit vector operations of the track mixing loop (TrackMixer.cpp),
// for both instruction sets it is built for: SSE2, with SSSE3's byte shuffle,
// on x86, and WebAssembly's SIMD in the web build (every current browser
// runs it). The difference between the two lies here and nowhere else.
//
// QB_VECTORS says there are vectors at all; QB_SHUFFLES says there is a byte
// shuffle, and QB_SHUFFLE_CODE marks the functions that use one: on x86 they
// are compiled for SSSE3 one by one, so that the build stays at the baseline
// instruction set and the processor is asked at run time; WebAssembly always
// has it. Pure functions; any thread.
#ifndef QB_AUDIO_VECTORS_H
#define QB_AUDIO_VECTORS_H

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QB_VECTORS 1
#if defined(__GNUC__)
#include <tmmintrin.h>
#define QB_SHUFFLES 1
#define QB_SHUFFLE_CODE __attribute__((target("ssse3")))
#endif
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define QB_VECTORS 1
#define QB_SHUFFLES 1
#define QB_SHUFFLE_CODE
#endif

#if defined(QB_VECTORS)
// Lanes are signed unless a name says otherwise; counts of 16-bit lanes are
// 8, of 8-bit lanes 16, of 32-bit lanes 4.
namespace vec {

#if defined(__SSE2__)
using Vector = __m128i;

inline Vector splat8(int value)
{
    return _mm_set1_epi8(static_cast<char>(value));
}
inline Vector splat16(int value)
{
    return _mm_set1_epi16(static_cast<short>(value));
}
inline Vector splat32(std::uint32_t value)
{
    return _mm_set1_epi32(static_cast<int>(value));
}
// Lane 0 first.
inline Vector make16(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return _mm_setr_epi16(static_cast<short>(a), static_cast<short>(b), static_cast<short>(c), static_cast<short>(d),
                          static_cast<short>(e), static_cast<short>(f), static_cast<short>(g), static_cast<short>(h));
}
inline Vector make32(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
}
inline Vector load(const void* bytes)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}
inline void store(void* bytes, Vector v)
{
    _mm_storeu_si128(static_cast<__m128i*>(bytes), v);
}
inline Vector bitAnd(Vector a, Vector b)
{
    return _mm_and_si128(a, b);
}
inline Vector bitOr(Vector a, Vector b)
{
    return _mm_or_si128(a, b);
}
inline Vector bitXor(Vector a, Vector b)
{
    return _mm_xor_si128(a, b);
}
inline Vector add8(Vector a, Vector b)
{
    return _mm_add_epi8(a, b);
}
inline Vector add16(Vector a, Vector b)
{
    return _mm_add_epi16(a, b);
}
inline Vector add32(Vector a, Vector b)
{
    return _mm_add_epi32(a, b);
}
// Each sum limited to -128..127.
inline Vector addSaturated8(Vector a, Vector b)
{
    return _mm_adds_epi8(a, b);
}
// The low 16 bits of each product.
inline Vector multiply16(Vector a, Vector b)
{
    return _mm_mullo_epi16(a, b);
}
// All ones where a > b, else 0.
inline Vector greater16(Vector a, Vector b)
{
    return _mm_cmpgt_epi16(a, b);
}
inline Vector greater32(Vector a, Vector b)
{
    return _mm_cmpgt_epi32(a, b);
}
template <int BITS>
inline Vector shiftRightUnsigned16(Vector v)
{
    return _mm_srli_epi16(v, BITS);
}
template <int BITS>
inline Vector shiftRightUnsigned32(Vector v)
{
    return _mm_srli_epi32(v, BITS);
}
template <int BITS>
inline Vector shiftRight16(Vector v)
{
    return _mm_srai_epi16(v, BITS);
}
// The 16-bit lanes of low, then of high, as bytes limited to -128..127.
inline Vector narrow16(Vector low, Vector high)
{
    return _mm_packs_epi16(low, high);
}
// The same limited to 0..255.
inline Vector narrowUnsigned16(Vector low, Vector high)
{
    return _mm_packus_epi16(low, high);
}
// Bytes 0..7, or 8..15, as 16-bit lanes.
inline Vector widenLow8(Vector v)
{
    return _mm_unpacklo_epi8(v, _mm_cmpgt_epi8(_mm_setzero_si128(), v));
}
inline Vector widenHigh8(Vector v)
{
    return _mm_unpackhi_epi8(v, _mm_cmpgt_epi8(_mm_setzero_si128(), v));
}
// The low eight bytes of a, then the low eight bytes of b.
inline Vector lowHalves(Vector a, Vector b)
{
    return _mm_unpacklo_epi64(a, b);
}
#if defined(QB_SHUFFLES)
// Lane i gets byte indices[i] of table; 0 where that index has its top bit
// set. Other indices above 15 differ between the instruction sets (x86 takes
// their low four bits, WebAssembly gives 0): no caller keeps such a lane.
QB_SHUFFLE_CODE inline Vector shuffle(Vector table, Vector indices)
{
    return _mm_shuffle_epi8(table, indices);
}
#endif

#else  // WebAssembly
using Vector = v128_t;

inline Vector splat8(int value)
{
    return wasm_i8x16_splat(static_cast<std::int8_t>(value));
}
inline Vector splat16(int value)
{
    return wasm_i16x8_splat(static_cast<std::int16_t>(value));
}
inline Vector splat32(std::uint32_t value)
{
    return wasm_u32x4_splat(value);
}
inline Vector make16(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return wasm_i16x8_make(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(c),
                           static_cast<std::int16_t>(d), static_cast<std::int16_t>(e), static_cast<std::int16_t>(f),
                           static_cast<std::int16_t>(g), static_cast<std::int16_t>(h));
}
inline Vector make32(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return wasm_u32x4_make(a, b, c, d);
}
inline Vector load(const void* bytes)
{
    return wasm_v128_load(bytes);
}
inline void store(void* bytes, Vector v)
{
    wasm_v128_store(bytes, v);
}
inline Vector bitAnd(Vector a, Vector b)
{
    return wasm_v128_and(a, b);
}
inline Vector bitOr(Vector a, Vector b)
{
    return wasm_v128_or(a, b);
}
inline Vector bitXor(Vector a, Vector b)
{
    return wasm_v128_xor(a, b);
}
inline Vector add8(Vector a, Vector b)
{
    return wasm_i8x16_add(a, b);
}
inline Vector add16(Vector a, Vector b)
{
    return wasm_i16x8_add(a, b);
}
inline Vector add32(Vector a, Vector b)
{
    return wasm_i32x4_add(a, b);
}
inline Vector addSaturated8(Vector a, Vector b)
{
    return wasm_i8x16_add_sat(a, b);
}
inline Vector multiply16(Vector a, Vector b)
{
    return wasm_i16x8_mul(a, b);
}
inline Vector greater16(Vector a, Vector b)
{
    return wasm_i16x8_gt(a, b);
}
inline Vector greater32(Vector a, Vector b)
{
    return wasm_i32x4_gt(a, b);
}
template <int BITS>
inline Vector shiftRightUnsigned16(Vector v)
{
    return wasm_u16x8_shr(v, BITS);
}
template <int BITS>
inline Vector shiftRightUnsigned32(Vector v)
{
    return wasm_u32x4_shr(v, BITS);
}
template <int BITS>
inline Vector shiftRight16(Vector v)
{
    return wasm_i16x8_shr(v, BITS);
}
inline Vector narrow16(Vector low, Vector high)
{
    return wasm_i8x16_narrow_i16x8(low, high);
}
inline Vector narrowUnsigned16(Vector low, Vector high)
{
    return wasm_u8x16_narrow_i16x8(low, high);
}
inline Vector widenLow8(Vector v)
{
    return wasm_i16x8_extend_low_i8x16(v);
}
inline Vector widenHigh8(Vector v)
{
    return wasm_i16x8_extend_high_i8x16(v);
}
inline Vector lowHalves(Vector a, Vector b)
{
    return wasm_i64x2_shuffle(a, b, 0, 2);
}
inline Vector shuffle(Vector table, Vector indices)
{
    return wasm_i8x16_swizzle(table, indices);
}
#endif

}  // namespace vec
#endif

#endif
