/*
 * Keeps process.areaMask in step with the Advanced page's check boxes. onInitDialog derives the
 * mask from the options and the areas found, then sets every box from it. Afterwards a click on a
 * plain box moves only its own bit through applyBox. The two master boxes "Force To Update All"
 * and "Verify All" either clear or set their whole group and lock it, or unlock the group and
 * re-check the boxes the options ask for. Each time the page becomes active, the password keep box
 * is cleared and disabled if no password area was found.
 */
#include "ui/AdvProPage.h"

#include <iterator>

#include "core/AreaMask.h"
#include "core/ProcessState.h"
#include "window/Controls.h"
#include "window/Messages.h"

namespace tarvik {

namespace {

// Pairs a plain check box with the areaMask bit it controls; AreaBitOf finds the pair by a linear
// search of kPlainBoxes.
struct BoxBit {
    int controlId;
    uint32_t bit;
};

// Holds only boxes whose bit follows their own check state. The two master boxes are left out, so
// AreaBitOf gives 0 for them and onCommand never sends them to applyBox.
constexpr BoxBit kPlainBoxes[] = {
    {CAdvProPage::kKeepDmi, kKeepDmi},
    {CAdvProPage::kKeepPassword, kKeepPassword},
    {CAdvProPage::kKeepBuCode, kKeepBuCode},
    {CAdvProPage::kKeepBootBlock, kKeepBootBlock},
    {CAdvProPage::kVerifySize, kVerifySize},
    {CAdvProPage::kVerifyModelId, kVerifyModelId},
    {CAdvProPage::kVerifyChecksum, kVerifyChecksum},
    {CAdvProPage::kVerifyReleaseDate, kVerifyReleaseDate},
    {CAdvProPage::kModuleFromNewBios, kModuleFromNewBios},
    {CAdvProPage::kLoadCmosDefault, kLoadCmosDefault},
};

// The keep boxes in the order the force handler takes them.
constexpr int kKeepBoxes[] = {CAdvProPage::kKeepBuCode, CAdvProPage::kKeepDmi,
                              CAdvProPage::kKeepPassword, CAdvProPage::kKeepBootBlock};
// The bits cleared at once when "Force To Update All" is checked.
constexpr uint32_t kKeepBits = kKeepDmi | kKeepBuCode | kKeepPassword | kKeepBootBlock;

// Kept in the same order as the wanted array in onVerifyAll, which indexes both arrays together.
constexpr int kVerifyBoxes[] = {CAdvProPage::kVerifySize, CAdvProPage::kVerifyModelId,
                                CAdvProPage::kVerifyChecksum, CAdvProPage::kVerifyReleaseDate};
constexpr uint32_t kVerifyBits =
    kVerifySize | kVerifyModelId | kVerifyChecksum | kVerifyReleaseDate;

bool PasswordAreaFound() { return HasPasswordArea(process.areasFound()); }

}  // namespace

CAdvProPage::CAdvProPage() : PropertyPage(kTemplateId) {}

uint32_t CAdvProPage::AreaBitOf(int controlId) {
    for (const BoxBit& box : kPlainBoxes) {
        if (box.controlId == controlId) return box.bit;
    }
    return 0;
}

bool CAdvProPage::isChecked(int controlId) const {
    return checkDlgButton(controlId) == platform::kBST_CHECKED;
}

void CAdvProPage::setChecked(int controlId, bool checked) {
    setCheck(controlId, checked ? platform::kBST_CHECKED : platform::kBST_UNCHECKED);
}

// For an id that is no plain box the bit is 0, so the mask does not change.
void CAdvProPage::applyBox(int controlId) {
    const uint32_t bit = AreaBitOf(controlId);
    if (isChecked(controlId)) {
        process.areaMask |= bit;
    } else {
        process.areaMask &= ~bit;
    }
}

// The box is checked first because applyBox reads the check state back from the control.
void CAdvProPage::checkAndApply(int controlId) {
    setChecked(controlId, true);
    applyBox(controlId);
}

// Checking the force box clears every keep bit, then unchecks and disables the four keep boxes.
// Unchecking it re-enables them and checks only those whose option is set; the others keep their
// current state.
void CAdvProPage::onForceUpdateAll() {
    const UpdateOptions& options = process.options;
    if (isChecked(kForceUpdateAll)) {
        process.areaMask &= ~kKeepBits;
        for (int box : kKeepBoxes) {
            setChecked(box, false);
            enableControl(box, false);
        }
        return;
    }
    enableControl(kKeepBuCode, true);
    if (options.keepBuCodeData) checkAndApply(kKeepBuCode);
    enableControl(kKeepDmi, true);
    if (options.keepDmiData) checkAndApply(kKeepDmi);
    // Without a password area, the box is unchecked and its bit is removed through applyBox before
    // the box is disabled.
    if (PasswordAreaFound()) {
        enableControl(kKeepPassword, true);
        if (options.keepPasswordData) checkAndApply(kKeepPassword);
    } else {
        setChecked(kKeepPassword, false);
        applyBox(kKeepPassword);
        enableControl(kKeepPassword, false);
    }
    enableControl(kKeepBootBlock, true);
    if (options.keepBootBlock) checkAndApply(kKeepBootBlock);
    // When skipAllData is set, all four keep boxes end up checked with their bits set, whatever
    // the single keep options say.
    if (options.skipAllData) {
        for (int box : kKeepBoxes) checkAndApply(box);
    }
}

// Checking "Verify All" sets the four verify bits and checks and disables their boxes. Unchecking
// it only re-enables them and re-checks those the options want, so the boxes stay checked from
// before, with their bits still set.
void CAdvProPage::onVerifyAll() {
    const UpdateOptions& options = process.options;
    if (isChecked(kVerifyAll)) {
        process.areaMask |= kVerifyBits;
        for (int box : kVerifyBoxes) {
            setChecked(box, true);
            enableControl(box, false);
        }
        return;
    }
    // wanted[i] belongs to kVerifyBoxes[i]: size, model id, checksum, release date.
    const int32_t wanted[] = {options.verifySize, options.verifyModelId, options.verifyChecksum,
                              options.verifyReleaseDate};
    for (size_t i = 0; i < std::size(kVerifyBoxes); ++i) {
        enableControl(kVerifyBoxes[i], true);
        if (wanted[i]) checkAndApply(kVerifyBoxes[i]);
    }
}

bool CAdvProPage::onInitDialog() {
    PropertyPage::onInitDialog();
    const UpdateOptions& options = process.options;
    const uint32_t found = process.areasFound();
    // The mask comes from the one rule; the boxes show it.
    process.areaMask = DeriveAreaMask(options, found);
    const bool keepsNothing = KeepsNothing(options);
    const bool verifiesAll = VerifiesAll(options);
    setChecked(kForceUpdateAll, keepsNothing);
    setChecked(kVerifyAll, verifiesAll);
    for (const BoxBit& box : kPlainBoxes) {
        setChecked(box.controlId, (process.areaMask & box.bit) != 0);
    }
    for (int box : kKeepBoxes) {
        // For example, with force off and no password area, kKeepPassword is disabled and the
        // other three keep boxes are enabled.
        const bool usable = box != kKeepPassword || HasPasswordArea(found);
        enableControl(box, !keepsNothing && usable);
    }
    for (int box : kVerifyBoxes) enableControl(box, !verifiesAll);
    return true;
}

// Called from onSetActive, so the password box is checked against the areas found each time the
// page is shown. Here the mask change comes from ApplyPasswordAreaRule, not from applyBox.
void CAdvProPage::dropPasswordBoxWithoutArea() {
    if (PasswordAreaFound()) return;
    setChecked(kKeepPassword, false);
    process.areaMask = ApplyPasswordAreaRule(process.areaMask, process.areasFound());
    enableControl(kKeepPassword, false);
}

bool CAdvProPage::onSetActive() {
    dropPasswordBoxWithoutArea();
    return PropertyPage::onSetActive();
}

void CAdvProPage::onCommand(int id, int notifyCode) {
    // Only button clicks are handled; every other notification is ignored.
    if (notifyCode != static_cast<int>(platform::kBN_CLICKED)) return;
    if (id == kForceUpdateAll) {
        onForceUpdateAll();
    } else if (id == kVerifyAll) {
        onVerifyAll();
    } else if (AreaBitOf(id) != 0) {
        applyBox(id);
    }
}

}  // namespace tarvik
