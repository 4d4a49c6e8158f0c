/*
 * Sums bytes modulo 2^32 by the widest path the build and processor allow. On x86-64 with GCC or
 * Clang it uses an AVX2 loop when the processor reports AVX2, else an SSE2 loop, and each hands
 * its short remainder down to the next narrower path. Elsewhere it uses the plain loop.
 */
#include "image/ByteSum.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARVIK_BYTESUM_X86 1
#endif

namespace tarvik {

namespace {

uint32_t SumOneByOne(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

#ifdef TARVIK_BYTESUM_X86
// psadbw against zero adds eight bytes into one 64-bit lane at a time.
uint32_t SumSse2(const uint8_t* bytes, size_t count) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, b = zero;
    size_t i = 0;
    // Two accumulators take 32 bytes per turn; a count below 32, and the up to 31 bytes left after
    // the loop, are summed one by one.
    for (; i + 32 <= count; i += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
        a = _mm_add_epi64(a, _mm_sad_epu8(x, zero));
        b = _mm_add_epi64(b, _mm_sad_epu8(y, zero));
    }
    a = _mm_add_epi64(a, b);
    // Each 64-bit lane holds a partial sum; truncating their total to 32 bits keeps the result
    // modulo 2^32, the same as the plain loop.
    const uint64_t lanes = static_cast<uint64_t>(_mm_cvtsi128_si64(a)) +
                           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
    return static_cast<uint32_t>(lanes) + SumOneByOne(bytes + i, count - i);
}

__attribute__((target("avx2"))) uint32_t SumAvx2(const uint8_t* bytes, size_t count) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = zero, b = zero;
    size_t i = 0;
    // For count 100: one turn covers bytes 0 to 63, and the 36 left go to SumSse2, which takes 32
    // of them and sums the last 4 one by one.
    for (; i + 64 <= count; i += 64) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
        a = _mm256_add_epi64(a, _mm256_sad_epu8(x, zero));
        b = _mm256_add_epi64(b, _mm256_sad_epu8(y, zero));
    }
    a = _mm256_add_epi64(a, b);
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), a);
    const uint64_t total = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    return static_cast<uint32_t>(total) + SumSse2(bytes + i, count - i);
}
#endif

}  // namespace

uint32_t ByteSum(const uint8_t* bytes, size_t count) {
#ifdef TARVIK_BYTESUM_X86
    // The processor is asked once per process.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? SumAvx2(bytes, count) : SumSse2(bytes, count);
#else
    return SumOneByOne(bytes, count);
#endif
}

}  // namespace tarvik
