/*
 * Turns the update options and the areas found in an image into areaMask bits. DeriveAreaMask ORs
 * the keep bits, the verify bits and the CMOS-default bit. ApplyPasswordAreaRule is applied later
 * and strips the password keep bit when areasFound holds neither password area.
 */
#include "core/AreaMask.h"

namespace tarvik {

bool HasPasswordArea(uint32_t areasFound) {
    return (areasFound & (kFoundPassword | kFoundSc)) != 0;
}

bool KeepsNothing(const UpdateOptions& options) {
    return !options.skipAllData && !options.keepDmiData && !options.keepBuCodeData &&
           !options.keepPasswordData && !options.keepBootBlock;
}

bool VerifiesAll(const UpdateOptions& options) {
    return options.verifySize && options.verifyModelId && options.verifyChecksum &&
           options.verifyReleaseDate;
}

namespace {

uint32_t KeepBits(const UpdateOptions& options, uint32_t areasFound) {
    // With no keep option on, it returns 0 before any single option is tested.
    if (KeepsNothing(options)) return 0;
    uint32_t bits = 0;
    if (options.keepBuCodeData) bits |= kKeepBuCode;
    if (options.keepDmiData) bits |= kKeepDmi;
    if (options.keepPasswordData && HasPasswordArea(areasFound)) bits |= kKeepPassword;
    if (options.keepBootBlock) bits |= kKeepBootBlock;
    // skipAllData sets kKeepPassword even when areasFound has no password area, so that bit can be
    // set here only to be cleared later by ApplyPasswordAreaRule.
    if (options.skipAllData) bits |= kKeepBuCode | kKeepDmi | kKeepPassword | kKeepBootBlock;
    return bits;
}

// "Verify All" (all four on) sets the same bits as the four boxes one by one.
uint32_t VerifyBits(const UpdateOptions& options) {
    uint32_t bits = 0;
    if (options.verifySize) bits |= kVerifySize;
    if (options.verifyModelId) bits |= kVerifyModelId;
    if (options.verifyChecksum) bits |= kVerifyChecksum;
    if (options.verifyReleaseDate) bits |= kVerifyReleaseDate;
    return bits;
}

}  // namespace

uint32_t DeriveAreaMask(const UpdateOptions& options, uint32_t areasFound) {
    uint32_t mask = KeepBits(options, areasFound) | VerifyBits(options);
    if (options.loadCmosDefault) mask |= kLoadCmosDefault;
    return mask;
}

// Leaves every bit other than kKeepPassword untouched, and keeps that bit too whenever a password
// area was found.
uint32_t ApplyPasswordAreaRule(uint32_t areaMask, uint32_t areasFound) {
    return HasPasswordArea(areasFound) ? areaMask
                                       : areaMask & ~static_cast<uint32_t>(kKeepPassword);
}

}  // namespace tarvik
