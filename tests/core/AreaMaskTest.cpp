/*
 * Checks DeriveAreaMask, which turns UpdateOptions and the found-area bits into a mask, and
 * ApplyPasswordAreaRule, which adjusts that mask on first activation. Each row starts from default
 * options, applies its lambda, and gives the expected mask before and after activation; no row may
 * set kModuleFromNewBios. Comparing rows with Defaults (0x238) shows each option's bit.
 * keepDmiData adds 0x1, keepBuCodeData 0x2, keepBootBlock 0x40 and loadCmosDefault 0x100. Turning
 * off verifySize, verifyModelId, verifyChecksum or verifyReleaseDate removes 0x8, 0x10, 0x20 or
 * 0x200.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/AreaMask.h"

namespace tarvik::testing {
namespace {

struct AreaMaskCase {
    const char* name;
    std::function<void(UpdateOptions&)> options;  // changes from the defaults
    uint32_t areasFound;
    uint32_t mask;       // after the page's initialisation
    uint32_t activated;  // after its first activation
};

class AreaMaskDerivation : public ::testing::TestWithParam<AreaMaskCase> {};

TEST_P(AreaMaskDerivation, FollowsTheFourRules) {
    const AreaMaskCase& c = GetParam();
    UpdateOptions options;
    c.options(options);
    const uint32_t mask = DeriveAreaMask(options, c.areasFound);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(ApplyPasswordAreaRule(mask, c.areasFound), c.activated);
    EXPECT_EQ(mask & kModuleFromNewBios, 0u);
}

// In these rows keepPasswordData adds 0x4 only when areasFound has 0x4 or 0x8. skipAllData sets
// 0x47 whatever was found (0x238 | 0x47 = 0x27F), and with areasFound 0 activation drops 0x4,
// giving 0x27B.
const AreaMaskCase kCases[] = {
    {"Defaults", [](UpdateOptions&) {}, 0x0, 0x238, 0x238},
    {"DefaultsWithEveryAreaFound", [](UpdateOptions&) {}, 0xF, 0x238, 0x238},
    {"KeepDmi", [](UpdateOptions& o) { o.keepDmiData = 1; }, 0x0, 0x239, 0x239},
    {"KeepBuCode", [](UpdateOptions& o) { o.keepBuCodeData = 1; }, 0x0, 0x23A, 0x23A},
    {"KeepBootBlock", [](UpdateOptions& o) { o.keepBootBlock = 1; }, 0x0, 0x278, 0x278},
    {"KeepPasswordWithoutArea", [](UpdateOptions& o) { o.keepPasswordData = 1; }, 0x3, 0x238,
     0x238},
    {"KeepPasswordWithPsArea", [](UpdateOptions& o) { o.keepPasswordData = 1; }, 0x4, 0x23C, 0x23C},
    {"KeepPasswordWithScArea", [](UpdateOptions& o) { o.keepPasswordData = 1; }, 0x8, 0x23C, 0x23C},
    {"SkipAllWithoutPasswordArea", [](UpdateOptions& o) { o.skipAllData = 1; }, 0x0, 0x27F, 0x27B},
    {"SkipAllWithPasswordArea", [](UpdateOptions& o) { o.skipAllData = 1; }, 0x4, 0x27F, 0x27F},
    {"EveryKeepOption",
     [](UpdateOptions& o) {
         o.keepDmiData = o.keepBuCodeData = o.keepPasswordData = o.keepBootBlock = 1;
     },
     0x8, 0x27F, 0x27F},
    {"NoSizeCheck", [](UpdateOptions& o) { o.verifySize = 0; }, 0x0, 0x230, 0x230},
    {"NoModelIdCheck", [](UpdateOptions& o) { o.verifyModelId = 0; }, 0x0, 0x228, 0x228},
    {"NoChecksum", [](UpdateOptions& o) { o.verifyChecksum = 0; }, 0x0, 0x218, 0x218},
    {"NoReleaseDate", [](UpdateOptions& o) { o.verifyReleaseDate = 0; }, 0x0, 0x038, 0x038},
    {"NoVerification",
     [](UpdateOptions& o) {
         o.verifySize = o.verifyModelId = o.verifyChecksum = o.verifyReleaseDate = 0;
     },
     0x0, 0x000, 0x000},
    {"LoadCmos", [](UpdateOptions& o) { o.loadCmosDefault = 1; }, 0x0, 0x338, 0x338},
    {"Mixed",
     [](UpdateOptions& o) {
         // 0x238 + 0x1 + 0x40 - 0x20 + 0x100 = 0x359.
         o.keepDmiData = 1;
         o.keepBootBlock = 1;
         o.verifyChecksum = 0;
         o.loadCmosDefault = 1;
     },
     0x1, 0x359, 0x359},
    {"OptionsTheMaskIgnores",
     [](UpdateOptions& o) {
         // None of these options moves a bit away from the defaults' 0x238.
         o.rebootAfterUpdate = o.unattended = o.checkPower = o.checkPassword = 1;
         o.showLogo = 0;
     },
     0x0, 0x238, 0x238},
};

INSTANTIATE_TEST_SUITE_P(Table, AreaMaskDerivation, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace tarvik::testing
