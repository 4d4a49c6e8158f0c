// What the read-back accepts as the programmed ROM: the new image, and with the
// boot block kept the old ROM's bytes in exactly the boot block the BIOS
// keeps; and how it tells an untouched ROM from a partly written one.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "flash/FlashChannel.h"
#include "update/ReadBack.h"

namespace tarvik {
namespace {

// The ROM is 0x80000 bytes (512 KiB); the cases work on 64 KiB segments at multiples of 0x10000.
constexpr uint32_t kSize = 0x80000;

// The two patterns differ at every offset that is a multiple of 128 (for example 1 against 5 at
// offset 0). That covers each offset where a case below starts its change.
struct Roms {
    Roms() : oldRom(kSize), newImage(kSize) {
        for (uint32_t i = 0; i < kSize; ++i) {
            oldRom[i] = uint8_t(i * 7 + 1);
            newImage[i] = uint8_t(i * 13 + 5);
        }
    }
    std::vector<uint8_t> oldRom;
    std::vector<uint8_t> newImage;
};

// Overwrites the last bytes of to with the last bytes of from; the boot block sits at the top of
// the ROM. bytes must not exceed either size.
void CopyTop(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, uint32_t bytes) {
    std::copy(from.end() - bytes, from.end(), to.end() - bytes);
}

// The expected value is where now first differs from the new image, except that the top
// keptBootBlock bytes must equal the old ROM. Old top bytes with no kept block fail at 0x7C000,
// old bytes reaching 0x10000 below a 16 KiB block fail at 0x70000, and new bytes in a kept block
// fail at 0x7C000.
TEST(ReadBack, FirstDifferenceFromWhatProgrammingMustHaveLeft) {
    const Roms roms;
    struct Case {
        const char* name;
        uint32_t keptBootBlock;
        // Captureless lambdas convert to this plain function pointer.
        void (*change)(std::vector<uint8_t>& now, const std::vector<uint8_t>& old);
        std::optional<uint32_t> difference;
    };
    const Case cases[] = {
        {"the new image", 0, [](auto&, const auto&) {}, std::nullopt},
        {"one byte off", 0, [](auto& now, const auto&) { now[0x12345] ^= 1; }, 0x12345u},
        {"a stale segment", 0,
         [](auto& now, const auto& old) {
             std::copy(old.begin() + 0x30000, old.begin() + 0x40000, now.begin() + 0x30000);
         },
         0x30000u},
        {"an erased segment", 0,
         [](auto& now, const auto&) {
             // 0xFF stands for erased flash, which differs from the new pattern at 0x40000 (5).
             std::fill(now.begin() + 0x40000, now.begin() + 0x50000, uint8_t(0xFF));
         },
         0x40000u},
        {"16 KiB boot block kept", 0x4000,
         [](auto& now, const auto& old) { CopyTop(now, old, 0x4000); }, std::nullopt},
        {"old boot block where none was kept", 0,
         [](auto& now, const auto& old) { CopyTop(now, old, 0x4000); }, kSize - 0x4000},
        {"old bytes below a kept 16 KiB boot block, in the top segment", 0x4000,
         [](auto& now, const auto& old) { CopyTop(now, old, 0x10000); }, kSize - 0x10000},
        {"128 KiB boot block kept", 0x20000,
         [](auto& now, const auto& old) { CopyTop(now, old, 0x20000); }, std::nullopt},
        {"a kept boot block written over", 0x4000, [](auto&, const auto&) {}, kSize - 0x4000},
        {"boot block kept, a byte off below it", 0x4000,
         [](auto& now, const auto& old) {
             CopyTop(now, old, 0x4000);
             now[0x100] ^= 0x80;
         },
         0x100u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the new image, so no case sees another's change.
        std::vector<uint8_t> now = roms.newImage;
        c.change(now, roms.oldRom);
        EXPECT_EQ(FirstReadBackDifference(now.data(), roms.newImage.data(), roms.oldRom.data(),
                                          kSize, c.keptBootBlock),
                  c.difference);
    }
}

// JudgeReadBack reports AsProgrammed, AsBefore or Changed. Without the old ROM it cannot recognise
// AsBefore, so old bytes count as Changed at 0, where old 1 differs from new 5. When the image
// size differs from the ROM size, only the old ROM is compared, so one flipped byte reports
// Changed at 0x2345.
TEST(ReadBack, TellsAnUntouchedRomFromAPartlyWrittenOne) {
    Roms roms;
    struct Case {
        const char* name;
        uint32_t imageSize;
        bool oldRead;
        void (*make)(std::vector<uint8_t>& now, const Roms& roms);
        RomReadBack state;
        uint32_t firstDifference;
    };
    const Case cases[] = {
        {"as programmed", kSize, true, [](auto& now, const Roms& r) { now = r.newImage; },
         RomReadBack::AsProgrammed, 0},
        {"as before", kSize, true, [](auto& now, const Roms& r) { now = r.oldRom; },
         RomReadBack::AsBefore, 0},
        {"four blocks written, the fifth erased", kSize, true,
         [](auto& now, const Roms& r) {
             now = r.oldRom;
             std::copy(r.newImage.begin(), r.newImage.begin() + 0x40000, now.begin());
             std::fill(now.begin() + 0x40000, now.begin() + 0x50000, uint8_t(0xFF));
         },
         RomReadBack::Changed, 0x40000},
        {"the old ROM, but it was never read", kSize, false,
         [](auto& now, const Roms& r) { now = r.oldRom; }, RomReadBack::Changed, 0},
        {"an image of another size, the ROM untouched", kSize / 2, true,
         [](auto& now, const Roms& r) { now = r.oldRom; }, RomReadBack::AsBefore, 0},
        {"an image of another size, the ROM changed", kSize / 2, true,
         [](auto& now, const Roms& r) {
             now = r.oldRom;
             now[0x2345] ^= 1;
         },
         RomReadBack::Changed, 0x2345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSnapshot snapshot;
        // The ROM length stays kSize while the new image length varies, which makes the half-size
        // cases.
        snapshot.romImage.length = kSize;
        snapshot.newImage.data = roms.newImage.data();
        snapshot.newImage.length = c.imageSize;
        std::vector<uint8_t> now;
        c.make(now, roms);
        const ReadBackResult result =
            JudgeReadBack(now.data(), snapshot, c.oldRead ? roms.oldRom.data() : nullptr);
        EXPECT_EQ(result.state, c.state);
        EXPECT_EQ(result.firstDifference, c.firstDifference);
    }
}

}  // namespace
}  // namespace tarvik
