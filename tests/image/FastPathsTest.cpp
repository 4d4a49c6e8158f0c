// The vectorised byte sum, header search and tag skipping agree with the plain
// definitions at every length and position, block edges and tails included.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "image/ByteSum.h"
#include "image/ImageFile.h"
#include "tests/image/ImageFixtures.h"

namespace tarvik::testing {
namespace {

// A linear congruential sequence, taking the top eight bits of each state; the same seed always
// gives the same bytes.
std::vector<uint8_t> PseudoRandomBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// Three starting offsets, each with every count from 0 to the end of the 600 bytes, so every
// length is met at each misalignment.
TEST(FastPathsTest, ByteSumMatchesAPlainSumAtEveryLengthAndAlignment) {
    const std::vector<uint8_t> bytes = PseudoRandomBytes(600, 5);
    for (size_t start = 0; start < 3; ++start) {
        for (size_t count = 0; count + start <= bytes.size(); ++count) {
            const uint32_t plain =
                std::accumulate(bytes.begin() + start, bytes.begin() + start + count, 0u);
            ASSERT_EQ(ByteSum(bytes.data() + start, count), plain) << start << "+" << count;
        }
    }
}

TEST(FastPathsTest, HeaderIsFoundAtEveryPosition) {
    for (size_t size : {size_t{8}, size_t{70}, size_t{200}}) {
        for (size_t at = 0; at + 8 <= size; ++at) {
            // Filling with 'Q', the header's first letter, puts a false start at every byte.
            std::vector<uint8_t> bytes(size, 'Q');  // near misses everywhere
            std::memcpy(bytes.data() + at, "QUILLMAR", 8);
            const ImageSpan span = LocateImage(bytes.data(), bytes.size());
            // The span starts 10 bytes after the header; near the end this is clamped, e.g. size 8
            // with the header at 0 gives start 8 and length 0.
            const size_t start = std::min(at + 10, size);
            ASSERT_EQ(span.offset, start) << size << " at " << at;
            ASSERT_EQ(span.length, size - start);
        }
    }
}

TEST(FastPathsTest, NearMissesOfTheHeaderAreNotHeaders) {
    std::vector<uint8_t> bytes(300, 0);
    for (size_t at = 0; at + 8 <= bytes.size(); at += 9) {
        // Placed every 9 bytes, each eight-byte text differs from the header only in its last
        // letter; the stray 'Q' and 'R' at 100 and 107 make no header either, and with no header
        // the span starts at 0.
        std::memcpy(bytes.data() + at, "QUILLMAX", 8);
    }
    bytes[100] = 'Q';
    bytes[107] = 'R';
    EXPECT_EQ(LocateImage(bytes.data(), bytes.size()).offset, 0u);
}

// The program part of a file: before a package header (the code and CR LF),
// else the whole file, also when the program's own bytes hold the code.
TEST(FastPathsTest, ProgramPartEndsAtAPackageHeaderOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t programPart;
    };
    const std::vector<uint8_t> headerBytes = PackageHeader();
    const std::string header(headerBytes.begin(), headerBytes.end());
    // In the second case the eleven leading bytes hold the code with a zero byte after it instead
    // of CR LF, so the part ends at the full header at 11.
    const Case cases[] = {
        {"package", "prog" + header + "image", 4},
        {"code in the program, then a package", std::string("pQUILLMAR\0x", 11) + header + "i", 11},
        {"code without CR LF", std::string("progQUILLMAR\0\0image", 19), 19},
        {"no header", "program", 7},
        {"header at the start", header + "image", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(ProgramPartLength(bytes, c.bytes.size()), c.programPart);
    }
    EXPECT_EQ(header, "QUILLMAR\r\n");
}

TEST(FastPathsTest, EveryStepIsScannedInBlocksAndTails) {
    // 0x3F4 is not a multiple of 16 and 0x10054 runs just over one segment, so these sizes end in
    // partial blocks.
    for (uint32_t size : {0x100u, 0x3F4u, 0x10000u + 0x54u}) {
        for (uint32_t at = 0; at + 6 <= size; at += 16) {
            ResetProcessState();
            std::vector<uint8_t> bytes(size, 0);
            // A password tag at each 16-byte step in turn, as far as its six bytes fit.
            std::memcpy(bytes.data() + at, "A!PS\x06\x00", 6);
            ScannedImage image(std::move(bytes));
            ASSERT_TRUE(image.info.passwordArea.present()) << size << " at " << at;
            ASSERT_EQ(image.offsetOf(image.info.passwordArea.location), at);
        }
    }
}

TEST(FastPathsTest, TheAreaTableIsFoundAtEveryStepOfTheFSegment) {
    for (uint32_t at : {0x10u, 0x70u, 0x80u, 0x90u, 0xFF0u, 0x1230u, 0x8000u, 0xFF80u, 0xFFE0u}) {
        ResetProcessState();
        std::vector<uint8_t> bytes(0x20000, 0);
        // A tag at offset 8 of the second segment makes 0x10000 the F segment, and the table is
        // searched for inside it.
        std::memcpy(bytes.data() + 0x10008, "A!F0", 4);
        const uint8_t table[] = {'A', '!', 'M', 'I', 0, 0, 0, 12, 0, 'B', 'U',
                                 'A', '!', 0,   0,   1, 0, 4, 0,  0, 0};
        std::memcpy(bytes.data() + 0x10000 + at, table, sizeof table);
        ScannedImage image(std::move(bytes));
        ASSERT_TRUE(image.info.buCodeArea.present()) << at;
        // For every offset tried the BU code area resolves to the same place, 0x10000.
        EXPECT_EQ(image.offsetOf(image.info.buCodeArea.location), 0x10000u);
    }
}

}  // namespace
}  // namespace tarvik::testing
