#include "ui/image/BlendRow.h"

#include "ui/image/Pixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VIGIL_X86 1
#endif

namespace ui {

namespace {

void BlendRowScalar(std::uint32_t* dst, const std::uint32_t* src, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = src[i] >> 24;
        if (a == 255)
            dst[i] = src[i]; // what the blend gives at full alpha, without the arithmetic
        else if (a != 0)
            dst[i] = BlendPixel(dst[i], src[i], a);
    }
}

#ifdef VIGIL_X86

// Two pixels widened to 16-bit lanes: (under * (255 - a) + over * a) / 255 per channel, truncated
// as BlendPixel does. Every intermediate stays below 65536, so 16-bit lanes hold it.
inline __m128i BlendHalf(__m128i under, __m128i over) {
    const __m128i ff = _mm_set1_epi16(255);
    __m128i a = _mm_shufflelo_epi16(over, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i na = _mm_sub_epi16(ff, a);
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(under, na), _mm_mullo_epi16(over, a));
    // x / 255 truncated, exact for every x below 65536: (x * 0x8081) >> 23.
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m128i Blend4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i lo = BlendHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i hi = BlendHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask);
    // Source alpha 0 keeps the destination pixel as it was, alpha included.
    const __m128i skip = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero);
    return _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, blended));
}

void BlendRowSse2(std::uint32_t* dst, const std::uint32_t* src, std::size_t count) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask));
        if (opaque == 0xFFFF) { // four opaque pixels: the blend is a copy
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF)
            continue; // four transparent pixels: nothing to do
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Blend4(d, s));
    }
    BlendRowScalar(dst + i, src + i, count - i);
}

__attribute__((target("avx2"))) inline __m256i BlendHalf8(__m256i under, __m256i over) {
    const __m256i ff = _mm256_set1_epi16(255);
    __m256i a = _mm256_shufflelo_epi16(over, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i na = _mm256_sub_epi16(ff, a);
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(under, na), _mm256_mullo_epi16(over, a));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))),
                             7);
}

__attribute__((target("avx2"))) void BlendRowAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                  std::size_t count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        const __m256i skip = _mm256_cmpeq_epi32(alpha, zero);
        const unsigned opaque =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)));
        if (opaque == 0xFFFFFFFFu) { // eight opaque pixels: the blend is a copy
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        if (static_cast<unsigned>(_mm256_movemask_epi8(skip)) == 0xFFFFFFFFu)
            continue; // eight transparent pixels: nothing to do
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Unpacking works within each 128-bit half; packing puts the halves back in place.
        const __m256i lo = BlendHalf8(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
        const __m256i hi = BlendHalf8(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
        const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(lo, hi), alphaMask);
        const __m256i out =
            _mm256_or_si256(_mm256_and_si256(skip, d), _mm256_andnot_si256(skip, blended));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // The tail stays in this function, VEX-encoded: calling the SSE2 path here would pay a
    // switch between the two instruction encodings on every row.
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Blend4(d, s));
    }
    for (; i < count; ++i) {
        const std::uint32_t a = src[i] >> 24;
        if (a != 0)
            dst[i] = BlendPixel(dst[i], src[i], a);
    }
}

#endif

BlendRowFn ChoosePath() {
#ifdef VIGIL_X86
    if (__builtin_cpu_supports("avx2"))
        return BlendRowAvx2;
    return BlendRowSse2;
#else
    return BlendRowScalar;
#endif
}

} // namespace

void BlendRow(std::uint32_t* dst, const std::uint32_t* src, std::size_t count) {
    // Chosen once; a function-local static is initialised thread-safely.
    static const BlendRowFn path = ChoosePath();
    path(dst, src, count);
}

BlendRowPaths AvailableBlendRowPaths() {
    BlendRowPaths paths;
    paths.scalar = BlendRowScalar;
#ifdef VIGIL_X86
    paths.sse2 = BlendRowSse2;
    if (__builtin_cpu_supports("avx2"))
        paths.avx2 = BlendRowAvx2;
#endif
    return paths;
}

} // namespace ui
