// The data-area scan (area table, tagged areas at 16-byte steps, bounds) and the
// carry-over of the ROM's areas into a new image.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/ProcessState.h"
#include "core/UpdateOptions.h"
#include "image/DataAreas.h"
#include "machine/images/ImageBuilder.h"
#include "tests/image/ImageFixtures.h"

namespace tarvik::testing {
namespace {

using imagebuilder::BuildImage;
using imagebuilder::ImageSpec;

// The expected outcome for one area: whether it is present, its offset from the start of the image
// and its size.
struct AreaAt {
    bool present;
    uint32_t offset;
    uint32_t size;
};

// An absent area must also carry size 0; a present area's location is turned into an offset
// relative to the scanned bytes.
void ExpectArea(const ScannedImage& image, const DataArea& area, AreaAt expected) {
    ASSERT_EQ(area.present(), expected.present);
    if (!expected.present) {
        EXPECT_EQ(area.size, 0u);
        return;
    }
    EXPECT_EQ(image.offsetOf(area.location), expected.offset);
    EXPECT_EQ(area.size, expected.size);
}

class DataAreaScanTest : public ::testing::Test {
  protected:
    // Scans OR their found bits into process.statusWord and never clear them, so each test starts
    // from a reset state.
    void SetUp() override { ResetProcessState(); }
};

// In each case the spec is shaped, the image built, and shapeBytes, if given, patches the built
// bytes before the scan. The found bits seen here are 0x01 for DMI, 0x02 for BU code, 0x04 for
// password and 0x08 for SC; a bit can stay set while its area ends up absent.
TEST_F(DataAreaScanTest, AreasComeFromTheTableOrTheTagsAsTheImageHasThem) {
    constexpr AreaAt kAbsent{false, 0, 0};
    struct Case {
        const char* name;
        std::function<void(ImageSpec&)> shape;
        AreaAt dmi, buCode, password, sc;
        uint32_t found;
        // Runs on the built bytes before they are scanned; null when the spec alone shapes the
        // case.
        std::function<void(std::vector<uint8_t>&)> shapeBytes = nullptr;
    };
    const Case cases[] = {
        {"table gives DMI and BU code; _SM_ is ignored beside a table",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x100;
             s.tableEntries = {{"DMA!", 0x60000, 0x800}, {"BUA!", 0x61000, 0x400}};
             // The _SM_ anchor would give a DMI area without a table; next to a table it is
             // ignored, so DMI comes from the table entry.
             s.smAnchors = {0x50000};
         },
         {true, 0x60000, 0x800},
         {true, 0x61000, 0x400},
         kAbsent,
         kAbsent,
         0x03},
        {"table without a DMA! entry leaves DMI absent despite _SM_",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x100;
             s.tableEntries = {{"BUA!", 0x61000, 0x400}};
             s.smAnchors = {0x50000};
         },
         kAbsent,
         {true, 0x61000, 0x400},
         kAbsent,
         kAbsent,
         0x02},
        {"without a table the last _SM_ on a 16-byte step gives 2048 bytes",
         [](ImageSpec& s) {
             // 0x50108 is not on a 16-byte step, and 0x40000 comes earlier, so 0x50010 is the last
             // anchor that counts.
             s.smAnchors = {0x40000, 0x50010, 0x50108};
         },
         {true, 0x50010, 2048},
         kAbsent,
         kAbsent,
         kAbsent,
         0x01},
        {"unknown entries are passed over and the last entry of a tag wins",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x40;
             // "XYZ!" is no known tag and the lowercase "dma!" does not match "DMA!", so the
             // second "DMA!" entry, at 0x62000, is the last one that counts.
             s.tableEntries = {{"DMA!", 0x60000, 0x800},
                               {"XYZ!", 0x10, 0x10},
                               {"DMA!", 0x62000, 0x400},
                               {"dma!", 0x63000, 0x100}};
         },
         {true, 0x62000, 0x400},
         kAbsent,
         kAbsent,
         kAbsent,
         0x01},
        {"the first table of the F segment wins",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x200;
             s.tableEntries = {{"DMA!", 0x62000, 0x400}};
         },
         {true, 0x62000, 0x400},
         kAbsent,
         kAbsent,
         kAbsent,
         0x01,
         [](std::vector<uint8_t>& bytes) {
             // A second table further on names another DMI area.
             const uint8_t later[] = {'A', '!', 'M', 'I',  0,    0, 0, 12, 0, 'D', 'M',
                                      'A', '!', 0,   0x50, 0x06, 0, 0, 8,  0, 0};
             // With fSegment 7 the F segment starts at 0x70000, so 0x70300 lies after the table
             // the builder placed at 0x70200.
             std::memcpy(bytes.data() + 0x70300, later, sizeof later);
         }},
        {"password and SC areas: last tag wins, size from the tag + 4",
         [](ImageSpec& s) {
             // Two password tags: the later one, at 0x3FFE0 with size 32, replaces the first.
             s.passwordAreas = {{0x30000, 16, {}}, {0x3FFE0, 32, {}}};
             s.scAreas = {{0x31000, 0x40, {}}};
         },
         kAbsent,
         kAbsent,
         {true, 0x3FFE0, 32},
         {true, 0x31000, 0x40},
         0x0C},
        {"tags off the 16-byte steps do not count",
         [](ImageSpec& s) {
             s.passwordAreas = {{0x30004, 16, {}}};
             s.scAreas = {{0x31008, 16, {}}};
             // 0x30004, 0x31008 and 0x50001 are none of them multiples of 16, so no area is found
             // and no bit is set.
             s.smAnchors = {0x50001};
         },
         kAbsent, kAbsent, kAbsent, kAbsent, 0x00},
        {"entries reaching past the image are absent",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x100;
             // 0x7FC00 + 0x401 ends one byte past the 0x80000-byte image; 0xFFFFFF00 + 0x200 wraps
             // in 32 bits to 0x100, and the entry is still refused, so the bound check is not
             // fooled by the wrap.
             s.tableEntries = {{"DMA!", 0x7FC00, 0x401}, {"BUA!", 0xFFFFFF00, 0x200}};
         },
         kAbsent, kAbsent, kAbsent, kAbsent, 0x00},
        {"an entry may end exactly at the image end",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x100;
             // 0x7FC00 + 0x400 is exactly 0x80000, the image length, and the entry counts.
             s.tableEntries = {{"DMA!", 0x7FC00, 0x400}};
         },
         {true, 0x7FC00, 0x400},
         kAbsent,
         kAbsent,
         kAbsent,
         0x01},
        {"a later entry reaching past the image makes the area absent",
         [](ImageSpec& s) {
             s.areaTableOffset = 0x100;
             // The first entry fits and sets found bit 0x01, but the later one, 0x7FFFF + 0x800,
             // runs past the end and leaves DMI absent with the bit still set.
             s.tableEntries = {{"DMA!", 0x60000, 0x800}, {"DMA!", 0x7FFFF, 0x800}};
         },
         kAbsent, kAbsent, kAbsent, kAbsent, 0x01},
        {"a table whose length runs past the image keeps its entries that fit and rules out _SM_",
         [](ImageSpec& s) { s.smAnchors = {0x50000}; },
         {true, 0x65000, 0x800},
         kAbsent,
         kAbsent,
         kAbsent,
         0x01,
         [](std::vector<uint8_t>& bytes) {
             // Length 0x100 at the last 32 bytes: one whole entry fits, the rest does not.
             const uint8_t table[] = {'A', '!', 'M', 'I',  0,    0, 0, 0x00, 0x01, 'D', 'M',
                                      'A', '!', 0,   0x50, 0x06, 0, 0, 8,    0,    0};
             // 0x7FFE0 is 32 bytes before the end of the 0x80000-byte image.
             std::memcpy(bytes.data() + 0x7FFE0, table, sizeof table);
         }},
        {"_SM_ and sized areas too close to the end are absent",
         [](ImageSpec& s) {
             s.smAnchors = {0x7FC00};
             s.passwordAreas = {{0x7FFF0, 0x20, {}}};
             // Each ends past 0x80000: the anchor at 0x7FC00 + 2048 = 0x80400, the password area
             // at 0x7FFF0 + 0x20 = 0x80010, and the SC area at 0x7FFE0 + 0x21 = 0x80001, one byte
             // over.
             s.scAreas = {{0x7FFE0, 0x21, {}}};
         },
         kAbsent, kAbsent, kAbsent, kAbsent, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Found bits accumulate over scans, so each case starts from a reset state.
        ResetProcessState();
        ImageSpec spec;
        // Puts the F segment at 0x70000; the area table offsets in the cases are counted from
        // there.
        spec.fSegment = 7;
        c.shape(spec);
        std::vector<uint8_t> bytes = BuildImage(spec);
        ASSERT_FALSE(bytes.empty());
        if (c.shapeBytes) c.shapeBytes(bytes);
        ScannedImage image(std::move(bytes));
        ExpectArea(image, image.info.dmiArea, c.dmi);
        ExpectArea(image, image.info.buCodeArea, c.buCode);
        ExpectArea(image, image.info.passwordArea, c.password);
        ExpectArea(image, image.info.scArea, c.sc);
        // Compares the whole word, so bits set by another area or by an earlier case would also
        // fail this check.
        EXPECT_EQ(process.statusWord, c.found);
    }
}

TEST_F(DataAreaScanTest, ATableOutsideTheFSegmentIsNoTable) {
    ImageSpec spec;
    spec.fSegment = 7;
    spec.smAnchors = {0x50000};
    std::vector<uint8_t> bytes = BuildImage(spec);
    const uint8_t table[] = {'A', '!', 'M', 'I', 0, 0, 0, 12, 0, 'D', 'M',
                             'A', '!', 0,   0,   6, 0, 0, 8,  0, 0};
    // The existing comment's segment 6 is 0x60000 to 0x6FFFF, outside F segment 7, so this table
    // is not found and the _SM_ anchor at 0x50000 still gives a 2048-byte DMI area.
    std::memcpy(bytes.data() + 0x60100, table, sizeof table);  // segment 6
    ScannedImage image(std::move(bytes));
    ExpectArea(image, image.info.dmiArea, {true, 0x50000, 2048});
}

TEST_F(DataAreaScanTest, ATableWhoseEntriesReachPastTheImageStillRulesOutSmAnchors) {
    // A one-segment image with the table in its last 16 bytes: 12 bytes of entries
    // starting at tag + 9 cannot fit. The table was found, so "_SM_" does not
    // count; no entry fits, so there is no DMI area.
    ImageSpec spec;
    spec.size = 0x10000;
    spec.fSegment = 0;
    spec.smAnchors = {0x8000};
    std::vector<uint8_t> bytes = BuildImage(spec);
    const uint8_t table[] = {'A', '!', 'M', 'I', 0, 0, 0, 12, 0, 'D', 'M', 'A', '!', 0, 0, 0};
    // 0xFFF0 is the start of the last 16 bytes of the 0x10000-byte image.
    std::memcpy(bytes.data() + 0xFFF0, table, sizeof table);
    ScannedImage image(std::move(bytes));
    ExpectArea(image, image.info.dmiArea, {false, 0, 0});
    // Unlike a table with one fitting entry, no bit is set here.
    EXPECT_EQ(process.statusWord, 0u);
}

TEST_F(DataAreaScanTest, FlashModuleIsTheLastA_FRTag) {
    ImageSpec spec;
    spec.flashModules = {0x10000, 0x20020, 0x20024};
    ScannedImage image(BuildImage(spec));
    ASSERT_NE(image.info.flashModule, nullptr);
    // 0x20024 is not on a 16-byte step and does not win over 0x20020.
    EXPECT_EQ(image.offsetOf(image.info.flashModule), 0x20020u);

    spec.flashModules.clear();
    // Without any tag the record's flash module is null.
    ScannedImage none(BuildImage(spec));
    EXPECT_EQ(none.info.flashModule, nullptr);
}

TEST_F(DataAreaScanTest, FoundBitsAccumulateOverScans) {
    ImageSpec password;
    password.passwordAreas = {{0x3FFE0, 32, {}}};
    ImageSpec sc;
    sc.scAreas = {{0x3FF00, 32, {}}};
    ScannedImage first(BuildImage(password));
    ScannedImage second(BuildImage(sc));
    // Two images, each with one area, together give 0x04 | 0x08.
    EXPECT_EQ(process.statusWord, 0x0Cu);
    ScannedImage third(BuildImage(ImageSpec{}));
    // A third image with no areas leaves the bits from earlier scans standing.
    EXPECT_EQ(process.statusWord, 0x0Cu);
}

// Keeping: a new image and a ROM, both with a DMI and a BU code area in their
// tables and an "A!PS" and an "A!SC" area, with distinct contents.
class KeepDataAreasTest : public ::testing::Test {
  protected:
    // Where the areas lie in both images: DMI and BU code through the table entries, password and
    // SC through tags.
    static constexpr uint32_t kDmi = 0x60000, kBu = 0x61000, kPs = 0x3FFE0, kSc = 0x3FF00;

    // The seed changes the image bytes, and the first content byte of the password and SC areas is
    // the seed, so images built with 11 and 22 differ there.
    static ImageSpec BaseSpec(uint32_t seed) {
        ImageSpec s;
        s.seed = seed;
        s.areaTableOffset = 0x100;
        s.tableEntries = {{"DMA!", kDmi, 0x800}, {"BUA!", kBu, 0x400}};
        s.passwordAreas = {{kPs, 32, {uint8_t(seed), 2, 3}}};
        s.scAreas = {{kSc, 64, {uint8_t(seed), 5, 6}}};
        return s;
    }
    // The table areas start with the same text in both images, then differ.
    static void MarkTableAreas(std::vector<uint8_t>& bytes) {
        std::memcpy(bytes.data() + kDmi, "DMI1", 4);
        std::memcpy(bytes.data() + kBu, "BUC1", 4);
    }
};

// For each case both images are built, marked, shaped and scanned, found bits are taken away, the
// mask is set, and the new image is compared with its pre-keep bytes plus the ROM areas the case
// names as copied. Clearing DMI and SC found bits stops only those two copies, so password and SC
// are separate steps even though both follow kKeepPassword.
TEST_F(KeepDataAreasTest, EachStepCopiesOnlyWhenAllItsConditionsHold) {
    struct Case {
        const char* name;
        uint32_t areaMask;
        std::function<void(ImageSpec& newSpec, ImageSpec& romSpec)> shapeSpecs;
        std::function<void(std::vector<uint8_t>& newBytes, std::vector<uint8_t>& romBytes)>
            shapeBytes;
        uint32_t clearFound;  // areasFound bits taken away after the scans
        bool dmi, password, sc, bu;
    };
    // A shaper that changes nothing, usable for both the spec and the byte slots.
    auto none = [](auto&, auto&) {};
    const Case cases[] = {
        {"every keep option", kKeepDmi | kKeepPassword | kKeepBuCode, none, none, 0, true, true,
         true, true},
        {"keep options off: nothing", kVerifySize | kKeepBootBlock, none, none, 0, false, false,
         false, false},
        {"keep DMI only", kKeepDmi, none, none, 0, true, false, false, false},
        {"keep password copies A!PS and A!SC", kKeepPassword, none, none, 0, false, true, true,
         false},
        {"keep BU code only", kKeepBuCode, none, none, 0, false, false, false, true},
        {"found bit missing", kKeepDmi | kKeepPassword | kKeepBuCode, none, none,
         kFoundDmi | kFoundSc, false, true, false, true},
        {"DMI sizes 2048 and 1024 differ", kKeepDmi,
         [](ImageSpec& n, ImageSpec& r) {
             n.tableEntries[0].size = 2048;
             // DMI is copied only when both images give it the same size; 2048 against 1024 stops
             // the copy.
             r.tableEntries[0].size = 1024;
         },
         none, 0, false, false, false, false},
        {"A!SC sizes differ, A!PS still copied", kKeepPassword,
         [](ImageSpec&, ImageSpec& r) { r.scAreas[0].size = 48; }, none, 0, false, true, false,
         false},
        {"area absent in the ROM", kKeepDmi | kKeepPassword,
         [](ImageSpec&, ImageSpec& r) { r.passwordAreas.clear(); }, none, 0, true, false, true,
         false},
        {"area absent in the new image", kKeepBuCode,
         [](ImageSpec& n, ImageSpec&) { n.tableEntries.pop_back(); }, none, 0, false, false, false,
         false},
        {"leading text differs", kKeepDmi, none, [](auto& n, auto&) { n[kDmi + 3] = '2'; }, 0,
         false, false, false, false},
        {"leading texts equal up to their zero byte", kKeepDmi | kKeepBuCode, none,
         [](auto& n, auto& r) {
             std::memcpy(n.data() + kDmi, "DM\0x", 4);
             std::memcpy(r.data() + kDmi, "DM\0y", 4);
             n[kBu] = 0;
             r[kBu] = 0;
             // Texts compare only up to their zero byte: "DM" equals "DM" despite the differing
             // bytes after it, and two BU areas starting with a zero byte both have an empty text,
             // so the 'Z' after it is ignored.
             r[kBu + 1] = 'Z';
         },
         0, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Found bits accumulate over scans, so each case starts from a reset state.
        ResetProcessState();
        ImageSpec newSpec = BaseSpec(11);
        ImageSpec romSpec = BaseSpec(22);
        c.shapeSpecs(newSpec, romSpec);
        std::vector<uint8_t> newBytes = BuildImage(newSpec);
        std::vector<uint8_t> romBytes = BuildImage(romSpec);
        MarkTableAreas(newBytes);
        MarkTableAreas(romBytes);
        c.shapeBytes(newBytes, romBytes);
        // The constructor takes its vector by value, so newBytes and romBytes stay as the unkept
        // bytes the expectations are built from.
        ScannedImage newImage(newBytes);
        ScannedImage rom(romBytes);
        // Taken away after both scans, as if those areas had not been found.
        process.statusWord &= ~c.clearFound;
        process.areaMask = c.areaMask;

        // Writes through newImage.info.data, that is into newImage.bytes.
        KeepDataAreas(newImage.info, rom.info);

        std::vector<uint8_t> expected = newBytes;
        auto copied = [&](uint32_t at, uint32_t size) {
            std::copy_n(romBytes.begin() + at, size, expected.begin() + at);
        };
        // The DMI length comes from the new image's record; the sizes match whenever DMI is
        // copied.
        if (c.dmi) copied(kDmi, newImage.info.dmiArea.size);
        if (c.password) copied(kPs, 32);
        if (c.sc) copied(kSc, 64);
        if (c.bu) copied(kBu, 0x400);
        EXPECT_TRUE(newImage.bytes == expected);
        EXPECT_TRUE(rom.bytes == romBytes);  // the ROM is only read
    }
}

// The ROM record is cut to 0x60400 bytes, so DMI at 0x60000 with 0x800 bytes and BU code at
// 0x61000 no longer fit in it; the new image's password area is enlarged past its end; only SC,
// 0x3FF00 + 64 in both, is still copied.
TEST_F(KeepDataAreasTest, CopiesStayInsideBothImages) {
    std::vector<uint8_t> newBytes = BuildImage(BaseSpec(11));
    std::vector<uint8_t> romBytes = BuildImage(BaseSpec(22));
    MarkTableAreas(newBytes);
    MarkTableAreas(romBytes);
    ScannedImage newImage(newBytes);
    ScannedImage rom(romBytes);
    process.areaMask = kKeepDmi | kKeepPassword | kKeepBuCode;

    // Records whose areas no longer lie inside their images: after a shorter
    // length, and an area whose size was enlarged beyond the end.
    rom.info.length = kDmi + 0x400;
    newImage.info.passwordArea.size = 0x100000;
    KeepDataAreas(newImage.info, rom.info);
    std::vector<uint8_t> expected = newBytes;
    std::copy_n(romBytes.begin() + kSc, 64, expected.begin() + kSc);  // the one area still inside
    EXPECT_TRUE(newImage.bytes == expected);
}

// A second keep copies the same ROM bytes onto bytes that already hold them, so the image does not
// change.
TEST_F(KeepDataAreasTest, KeepingTwiceCopiesTheSameBytesAgain) {
    std::vector<uint8_t> newBytes = BuildImage(BaseSpec(11));
    std::vector<uint8_t> romBytes = BuildImage(BaseSpec(22));
    ScannedImage newImage(newBytes);
    ScannedImage rom(romBytes);
    process.areaMask = kKeepPassword;
    KeepDataAreas(newImage.info, rom.info);
    std::vector<uint8_t> once = newImage.bytes;
    KeepDataAreas(newImage.info, rom.info);
    EXPECT_TRUE(newImage.bytes == once);
    EXPECT_TRUE(std::equal(once.begin() + kPs, once.begin() + kPs + 32, romBytes.begin() + kPs));
}

}  // namespace
}  // namespace tarvik::testing
