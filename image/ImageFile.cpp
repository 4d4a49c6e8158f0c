/*
 * Finds where a package's image starts: the last occurrence of the eight-byte header code marks
 * it, and the image begins two bytes after the code ends. FindLastHeader picks an AVX2, SSE2 or
 * plain scan, as ByteSum does. Each vector scan filters start positions by their first and eighth
 * bytes, then finishes the positions it cannot cover with the plain scan, carrying over the match
 * found so far. ProgramPartLength and PackageHeader build on the same code and its following CR
 * LF.
 */
#include "image/ImageFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARVIK_HEADER_X86 1
#endif

namespace tarvik {

namespace {

constexpr char kHeaderCode[] = "QUILLMAR";
constexpr size_t kHeaderCodeLength = 8;
constexpr size_t kHeaderLength = kHeaderCodeLength + 2;
constexpr size_t kLastCharOffset = kHeaderCodeLength - 1;

bool HeaderAt(const uint8_t* at) { return std::memcmp(at, kHeaderCode, kHeaderCodeLength) == 0; }

// Positions from..to (inclusive) one at a time; the last header found, or none.
const uint8_t* FindLastHeaderOneByOne(const uint8_t* bytes, size_t from, size_t to,
                                      const uint8_t* found) {
    for (size_t i = from; i <= to; ++i) {
        // Testing the first byte before memcmp keeps most positions to one compare; a later match
        // replaces an earlier one.
        if (bytes[i] == 'Q' && HeaderAt(bytes + i)) found = bytes + i;
    }
    return found;
}

#ifdef TARVIK_HEADER_X86
// Blocks of start positions whose first byte is 'Q' and whose eighth is 'R'
// are rare; only those are compared in full. Every position is looked at once.
const uint8_t* FindLastHeaderSse2(const uint8_t* bytes, size_t lastStart) {
    const __m128i first = _mm_set1_epi8('Q');
    const __m128i last = _mm_set1_epi8('R');
    const uint8_t* found = nullptr;
    size_t i = 0;
    // i + 15 <= lastStart keeps all sixteen start positions within lastStart, so the second load,
    // which reaches byte i + 22, and each full compare stay inside the bytes.
    for (; i + 15 <= lastStart; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i b =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + kLastCharOffset));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        // Bits are taken lowest first, so within a block and across blocks a later header
        // overwrites found.
        for (; mask; mask &= mask - 1) {
            const uint8_t* at = bytes + i + std::countr_zero(mask);
            if (HeaderAt(at)) found = at;
        }
    }
    return FindLastHeaderOneByOne(bytes, i, lastStart, found);
}

__attribute__((target("avx2"))) const uint8_t* FindLastHeaderAvx2(const uint8_t* bytes,
                                                                  size_t lastStart) {
    const __m256i first = _mm256_set1_epi8('Q');
    const __m256i last = _mm256_set1_epi8('R');
    const uint8_t* found = nullptr;
    size_t i = 0;
    for (; i + 63 <= lastStart; i += 64) {
        const auto* p = bytes + i;
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i b0 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kLastCharOffset));
        const __m256i b1 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + kLastCharOffset));
        const __m256i m0 =
            _mm256_and_si256(_mm256_cmpeq_epi8(a0, first), _mm256_cmpeq_epi8(b0, last));
        const __m256i m1 =
            _mm256_and_si256(_mm256_cmpeq_epi8(a1, first), _mm256_cmpeq_epi8(b1, last));
        // Skips all 64 positions when neither half holds a candidate.
        if (_mm256_testz_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m0, m1))) continue;
        uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(m0)) |
                        uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(m1))} << 32;
        for (; mask; mask &= mask - 1) {
            const uint8_t* at = p + std::countr_zero(mask);
            if (HeaderAt(at)) found = at;
        }
    }
    return FindLastHeaderOneByOne(bytes, i, lastStart, found);
}
#endif

// The last start position of the header code, or null.
const uint8_t* FindLastHeader(const uint8_t* bytes, size_t count) {
    // LocateImage calls this only with a count of at least 8, so the subtraction does not wrap.
    const size_t lastStart = count - kHeaderCodeLength;
#ifdef TARVIK_HEADER_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? FindLastHeaderAvx2(bytes, lastStart) : FindLastHeaderSse2(bytes, lastStart);
#else
    return FindLastHeaderOneByOne(bytes, 0, lastStart, nullptr);
#endif
}

}  // namespace

ImageSpan LocateImage(const uint8_t* bytes, size_t count) {
    // Null bytes give an empty span; fewer bytes than the code give the whole run as the image.
    if (!bytes || count < kHeaderCodeLength) return {0, bytes ? count : 0};
    const uint8_t* header = FindLastHeader(bytes, count);
    if (!header) return {0, count};
    // For 100 bytes with the code at 20, the image starts at 30 and is 70 long. The clamp stops a
    // code at 92 from starting past the end, giving start 100 and length 0.
    const size_t start = std::min(static_cast<size_t>(header - bytes) + kHeaderLength, count);
    return {start, count - start};
}

size_t ProgramPartLength(const uint8_t* bytes, size_t count) {
    const ImageSpan image = LocateImage(bytes, count);
    // An offset below 10 means either no header was found, or a code at position 0 or 1 has its
    // two following bytes cut off; in neither case are there two bytes after the code to test.
    if (image.offset < kHeaderLength) return count;
    const uint8_t* end = bytes + image.offset;
    // With the code at 20 and bytes 28 and 29 holding CR LF, the program part is the first 20
    // bytes; otherwise it is the whole run.
    return end[-2] == '\r' && end[-1] == '\n' ? image.offset - kHeaderLength : count;
}

std::vector<uint8_t> PackageHeader() {
    // Built here, not kept whole: the program's own bytes must not hold a package header.
    std::vector<uint8_t> header(kHeaderCode, kHeaderCode + kHeaderCodeLength);
    header.push_back('\r');
    header.push_back('\n');
    return header;
}

}  // namespace tarvik
