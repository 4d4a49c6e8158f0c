// What the read-back accepts as the programmed ROM: the new image, and with the
// boot block kept the old ROM's bytes at its top, no further down than its last
// 64 KiB segment.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "update/ReadBack.h"

namespace tarvik {
namespace {

constexpr uint32_t kSize = 0x80000;

TEST(ReadBack, FirstDifferenceFromWhatProgrammingMustHaveLeft) {
    std::vector<uint8_t> oldRom(kSize), newImage(kSize);
    for (uint32_t i = 0; i < kSize; ++i) {
        oldRom[i] = uint8_t(i * 7 + 1);
        newImage[i] = uint8_t(i * 13 + 5);
    }
    struct Case {
        const char* name;
        bool bootBlockKept;
        void (*change)(std::vector<uint8_t>& now, const std::vector<uint8_t>& old);
        std::optional<uint32_t> difference;
    };
    const Case cases[] = {
        {"the new image", false, [](auto&, const auto&) {}, std::nullopt},
        {"one byte off", false, [](auto& now, const auto&) { now[0x12345] ^= 1; }, 0x12345u},
        {"a stale segment", false,
         [](auto& now, const auto& old) {
             std::copy(old.begin() + 0x30000, old.begin() + 0x40000, now.begin() + 0x30000);
         },
         0x30000u},
        {"an erased segment", false,
         [](auto& now, const auto&) {
             std::fill(now.begin() + 0x40000, now.begin() + 0x50000, uint8_t(0xFF));
         },
         0x40000u},
        {"old boot block kept", true,
         [](auto& now, const auto& old) {
             std::copy(old.end() - 0x4000, old.end(), now.end() - 0x4000);
         },
         std::nullopt},
        {"old boot block where none was kept", false,
         [](auto& now, const auto& old) {
             std::copy(old.end() - 0x4000, old.end(), now.end() - 0x4000);
         },
         kSize - 0x4000},
        {"old bytes below the top segment", true,
         [](auto& now, const auto& old) {
             std::copy(old.end() - 0x20000, old.end(), now.end() - 0x20000);
         },
         kSize - 0x20000},
        {"boot block kept, a byte off below it", true,
         [](auto& now, const auto& old) {
             std::copy(old.end() - 0x4000, old.end(), now.end() - 0x4000);
             now[0x100] ^= 0x80;
         },
         0x100u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> now = newImage;
        c.change(now, oldRom);
        EXPECT_EQ(FirstReadBackDifference(now.data(), newImage.data(), oldRom.data(), kSize,
                                          c.bootBlockKept),
                  c.difference);
    }
}

}  // namespace
}  // namespace tarvik
