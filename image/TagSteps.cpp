/*
 * Skips runs of 128-byte blocks that cannot hold any of four tag words, using AVX2 on x86-64
 * builds with GCC or Clang when the CPU has it. Without AVX2 nothing is skipped and the caller
 * scans every step itself.
 */
#include "image/TagSteps.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARVIK_TAGSTEPS_X86 1
#endif

namespace tarvik {

namespace {

#ifdef TARVIK_TAGSTEPS_X86
// Four 32-byte loads hold eight steps; three unpacks gather the first word of
// each step into one vector, compared with the four tags at once.
__attribute__((target("avx2"))) uint64_t SkipAvx2(const uint8_t* data, uint64_t from, uint64_t end,
                                                  const uint32_t (&tags)[4]) {
    // Each tag is broadcast to all eight 32-bit lanes, so one compare tests all eight steps
    // against it.
    const __m256i t0 = _mm256_set1_epi32(static_cast<int>(tags[0]));
    const __m256i t1 = _mm256_set1_epi32(static_cast<int>(tags[1]));
    const __m256i t2 = _mm256_set1_epi32(static_cast<int>(tags[2]));
    const __m256i t3 = _mm256_set1_epi32(static_cast<int>(tags[3]));
    for (; from + kTagBlock <= end; from += kTagBlock) {
        // Unaligned loads, so data + from needs no 32-byte alignment.
        const auto* p = reinterpret_cast<const __m256i*>(data + from);
        const __m256i v0 = _mm256_loadu_si256(p);
        const __m256i v1 = _mm256_loadu_si256(p + 1);
        const __m256i v2 = _mm256_loadu_si256(p + 2);
        const __m256i v3 = _mm256_loadu_si256(p + 3);
        // The unpacks work within 128-bit lanes, so the first words land in step order 0, 2, 4, 6,
        // 1, 3, 5, 7; only whether any lane hits matters, so the order does no harm.
        const __m256i steps =
            _mm256_unpacklo_epi64(_mm256_unpacklo_epi32(v0, v1), _mm256_unpacklo_epi32(v2, v3));
        const __m256i hit = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(steps, t0), _mm256_cmpeq_epi32(steps, t1)),
            _mm256_or_si256(_mm256_cmpeq_epi32(steps, t2), _mm256_cmpeq_epi32(steps, t3)));
        // testz is nonzero only when hit is all zero bits; any match returns the start of this
        // block, not of the matching step.
        if (!_mm256_testz_si256(hit, hit)) return from;
    }
    return from;
}
#endif

}  // namespace

uint64_t SkipUntaggedBlocks(const uint8_t* data, uint64_t from, uint64_t end,
                            const uint32_t (&tags)[4]) {
#ifdef TARVIK_TAGSTEPS_X86
    // The CPU query runs once, at the first call; the static keeps its answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return SkipAvx2(data, from, end, tags);
#endif
    (void)data;
    (void)end;
    (void)tags;
    // Without AVX2, from comes back unchanged, so the caller tests every step.
    return from;
}

}  // namespace tarvik
