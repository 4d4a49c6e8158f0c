// Identification of images: F segment, texts, serial fields, checksum, and reads
// that must stay inside the image.

#include <gtest/gtest.h>

#include "core/ProcessState.h"
#include "image/ImageScan.h"
#include "machine/images/ImageBuilder.h"
#include "tests/image/ImageFixtures.h"

namespace tarvik::testing {
namespace {

using imagebuilder::BuildImage;
using imagebuilder::ImageSpec;

class ImageScanTest : public ::testing::Test {
  protected:
    // Scans accumulate found bits in process.statusWord, so each test starts from a reset state.
    void SetUp() override { ResetProcessState(); }
};

TEST_F(ImageScanTest, DemoImageIsIdentifiedExactly) {
    ScannedImage demo(imagebuilder::BuildDemoImage());
    const BiosImageInfo& info = demo.info;
    EXPECT_EQ(info.fSegment, 7u);
    EXPECT_EQ(info.version, "V3.3");
    EXPECT_EQ(info.serialNo, imagebuilder::SerialText("QN", "010709"));
    EXPECT_STREQ(info.modelId, "QN");
    EXPECT_EQ(info.releaseDate, "07/09/01");
    EXPECT_EQ(info.releaseDateNumber, 10709u);
    EXPECT_EQ(info.checksum, 0x7400);
    ASSERT_NE(info.flashModule, nullptr);
    EXPECT_EQ(demo.offsetOf(info.flashModule), 0x20020u);
    ASSERT_TRUE(info.passwordArea.present());
    EXPECT_EQ(demo.offsetOf(info.passwordArea.location), 0x3FFE0u);
    EXPECT_EQ(info.passwordArea.size, 32u);
    EXPECT_FALSE(info.dmiArea.present());
    EXPECT_FALSE(info.buCodeArea.present());
    EXPECT_FALSE(info.scArea.present());
    // Of the four areas only the password area is found, which gives the 0x04 bit.
    EXPECT_EQ(process.statusWord, 0x04u);
}

TEST_F(ImageScanTest, DemoRomIsTheSameNotebooksOlderBios) {
    ScannedImage rom(imagebuilder::BuildDemoRom());
    EXPECT_EQ(rom.info.fSegment, 7u);
    EXPECT_EQ(rom.info.version, "V3.1");
    EXPECT_EQ(rom.info.releaseDate, "03/15/01");
    EXPECT_EQ(rom.info.releaseDateNumber, 10315u);
    EXPECT_STREQ(rom.info.modelId, "QN");
    // Only the low byte of the ROM's checksum is checked, and it is zero.
    EXPECT_EQ(rom.info.checksum & 0xFF, 0);
    ASSERT_NE(rom.info.flashModule, nullptr);
    EXPECT_TRUE(rom.info.passwordArea.present());
}

TEST_F(ImageScanTest, TheFSegmentIsTheLastWholeSegmentTaggedAtOffsetEight) {
    struct Case {
        const char* name;
        uint32_t size;
        std::optional<uint32_t> fSegment;
        std::vector<uint32_t> extraTags;  // "A!F0" texts at these offsets
        uint32_t expected;
    };
    // In order: segment 3 at 0x30008; 0x50008 makes segment 5 the later tagged one; 0x50018,
    // 0x60000 and 0x74567 are not at offset 8 of their segment; 0x20018 is off offset 8 and is the
    // only tag; a 0x70100-byte image leaves segment 7 with just 0x100 bytes.
    const Case cases[] = {
        {"tag in segment 3", 0x80000, 3, {}, 3},
        {"later tagged segment wins", 0x80000, 2, {0x50008}, 5},
        {"tag away from offset 8 does not count", 0x80000, 3, {0x50018, 0x60000, 0x74567}, 3},
        {"no tag at all", 0x80000, std::nullopt, {0x20018}, 0},
        {"tag in a partial last segment is not a whole segment", 0x70100, 7, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSpec spec;
        spec.size = c.size;
        spec.fSegment = c.fSegment;
        spec.strayFSegmentTexts = c.extraTags;
        spec.version = "V1.0";
        ScannedImage image(BuildImage(spec));
        EXPECT_EQ(image.info.fSegment, c.expected);
    }
}

TEST_F(ImageScanTest, VersionCountsOnlyWhenItStartsWithV) {
    ImageSpec spec;
    spec.version = "X3.3";
    spec.checksum = 0x1200;
    ScannedImage image(BuildImage(spec));
    EXPECT_EQ(image.info.version, "");
    // The scan leaves the image bytes as they are; only the record's version comes out empty.
    EXPECT_EQ(image.bytes[0x7E005], 'X');  // the image is not changed
    EXPECT_EQ(image.info.checksum, 0x1200);
}

TEST_F(ImageScanTest, SerialCharactersGiveModelIdAndReleaseNumber) {
    struct Case {
        std::string serial;
        const char* modelId;
        uint32_t releaseNumber;
        bool isDate;
    };
    // The model ID is the two characters after "NB4", and the release number comes from at most
    // six characters after "-A". Six digits give a date, as 010709 gives 10709. Other text reads
    // as a number up to its first non-digit after leading spaces or a sign: " 12 34" gives 12,
    // "-00001" wraps to 0xFFFFFFFF, and "ab1234" gives 0. Four or five digits give a number but no
    // date, and "0107091234" reads only "010709".
    const Case cases[] = {
        {"NB4QN-00427-A010709", "QN", 10709, true},
        {"NB4qn-00427-A990101", "qn", 990101, true},
        {"NB4QN-00427-A 12 34", "QN", 12, false},
        {"NB4QN-00427-A+00123", "QN", 123, false},
        {"NB4QN-00427-A-00001", "QN", 0xFFFFFFFFu, false},
        {"NB4QN-00427-Aab1234", "QN", 0, false},
        {"NB4QN-00427-A0107", "QN", 107, false},
        {"NB4QN-00427-A01070", "QN", 1070, false},
        {"NB4QN-00427-A0107091234", "QN", 10709, true},
        {"NB4Q", "Q", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        ImageSpec spec;
        spec.serial = c.serial;
        ScannedImage image(BuildImage(spec));
        EXPECT_EQ(image.info.serialNo, c.serial);
        EXPECT_STREQ(image.info.modelId, c.modelId);
        EXPECT_EQ(image.info.releaseDateNumber, c.releaseNumber);
        EXPECT_EQ(image.info.releaseDateIsDate, c.isDate);
    }
}

// Pointers and texts that lead outside the image give empty fields, never a read
// past its end.
TEST_F(ImageScanTest, ReadsOutsideTheImageGiveEmptyFields) {
    struct Case {
        const char* name;
        uint32_t size;
        uint16_t recordOffset;
        uint16_t serialOffset;
    };
    const Case cases[] = {
        {"record pointer leads to the last byte", 0x10000, 0xFFFE, 0x100},
        {"record pointer leads past the end", 0x10000, 0xFFFF, 0x100},
        {"serial pointer leads past the end", 0x10000, 0x100, 0xFFFF},
        {"pointer fields beyond a short image", 0x30, 0x100, 0x120},
        {"serial beyond a partial F segment", 0x8000, 0x100, 0x9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSpec spec;
        spec.size = c.size;
        spec.fSegment = 0;
        spec.serial = "NB4QN-00427-A010709";
        spec.serialRecordOffset = c.recordOffset;
        spec.serialOffset = c.serialOffset;
        std::vector<uint8_t> bytes = BuildImage(spec);
        // Writes the record pointer little-endian at 0x34 and 0x35, but only where the image
        // reaches that far.
        if (c.size >= 0x36) {  // the record pointer itself must lead where the case says
            bytes[0x34] = static_cast<uint8_t>(c.recordOffset);
            bytes[0x35] = static_cast<uint8_t>(c.recordOffset >> 8);
        }
        ScannedImage image(std::move(bytes));
        EXPECT_EQ(image.info.serialNo, "");
        EXPECT_STREQ(image.info.modelId, "");
        EXPECT_EQ(image.info.releaseDateNumber, 0u);
        // An image this short holds no version or date either.
        if (c.size < 0x100) {
            EXPECT_EQ(image.info.version, "");
            EXPECT_EQ(image.info.releaseDate, "");
        }
    }
}

TEST_F(ImageScanTest, ATextWithoutItsZeroByteBeforeTheEndIsEmpty) {
    std::vector<uint8_t> bytes(0x10000, 0x41);
    // 0x10000 bytes of 'A' with no zero byte, so no text is ever terminated.
    ScannedImage unterminated(bytes);
    EXPECT_EQ(unterminated.info.releaseDate, "");
    EXPECT_EQ(unterminated.info.serialNo, "");

    bytes.back() = 0;  // the zero in the very last byte ends the texts
    ScannedImage terminated(bytes);
    EXPECT_EQ(terminated.info.releaseDate, "AAAAAAAAAA");
    // The date reads ten 'A's up to the final zero, while the version stays empty because it does
    // not start with 'V'.
    EXPECT_EQ(terminated.info.version, "");  // 'A' is not a version
}

TEST_F(ImageScanTest, SerialPointersReachingIntoTheNextSegmentStayInsideTheImage) {
    ImageSpec spec;
    // Segment 7 follows the F segment, so the pointer reaching past the end of segment 6 still
    // lands inside the image and the serial is read.
    spec.fSegment = 6;
    spec.serialRecordOffset = 0xFFFE;  // F+P+1 is the last byte of the F segment
    spec.serialOffset = 0xFF00;
    spec.serial = "NB4QN-00427-A010709";
    ScannedImage image(BuildImage(spec));
    EXPECT_EQ(image.info.serialNo, spec.serial);
    EXPECT_EQ(image.info.releaseDateNumber, 10709u);
}

TEST_F(ImageScanTest, ChecksumIsTheWrappingSumOfTheImageBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t sum;
    };
    // A 16-bit wrapping sum: 257 × 0xFF = 0xFFFF, 258 × 0xFF = 0x100FE, which keeps 0x00FE, and
    // 0x1000000 × 0x80 = 0x80000000 keeps 0; the empty image gives 0.
    const Case cases[] = {
        {{}, 0},
        {{1, 2, 3}, 6},
        {std::vector<uint8_t>(257, 0xFF), 0xFFFF},
        {std::vector<uint8_t>(258, 0xFF), 0x00FE},
        {std::vector<uint8_t>(0x1000000, 0x80), 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        BiosImageInfo info;
        info.data = const_cast<uint8_t*>(c.bytes.data());
        info.length = static_cast<uint32_t>(c.bytes.size());
        // A starting value that must be overwritten, not added to.
        info.checksum = 0xABCD;
        ComputeImageChecksum(info);
        EXPECT_EQ(info.checksum, c.sum);
    }
}

TEST_F(ImageScanTest, AnEmptyRecordScansToNothing) {
    BiosImageInfo info;
    // A non-null pointer that does not lie in any image; the scan of a record with no data must
    // clear it.
    info.flashModule = reinterpret_cast<uint8_t*>(&info);
    ScanBiosImage(info);
    ComputeImageChecksum(info);
    EXPECT_EQ(info.flashModule, nullptr);
    EXPECT_EQ(info.fSegment, 0u);
    EXPECT_EQ(info.version, "");
    EXPECT_EQ(info.checksum, 0);
    EXPECT_EQ(process.statusWord, 0u);
}

}  // namespace
}  // namespace tarvik::testing
