/*
 * Refuses a run whose ROM data was not read when that run would keep areas from the ROM or compare
 * the image with it, and shows the reason in a Read ROM box.
 */
#include "update/UnreadRomGuard.h"

#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

constexpr uint32_t kKeptFromRom = kKeepDmi | kKeepBuCode | kKeepPassword | kKeepBootBlock;
constexpr uint32_t kComparedWithRom = kVerifyModelId | kVerifyReleaseDate;

}  // namespace

const char* UnreadRomRefusal(int32_t romDataRead, uint32_t areaMask, int32_t verifyReleaseDate) {
    // Any nonzero romDataRead counts as read.
    if (romDataRead != 0) return nullptr;
    // Keeping is checked first, so a mask that both keeps and compares gets the keep refusal.
    if (areaMask & kKeptFromRom) {
        return "The ROM BIOS could not be read !\n"
               "Its data areas and boot block cannot be kept.\n"
               "Nothing was programmed.";
    }
    if ((areaMask & kComparedWithRom) || verifyReleaseDate != 0) {
        return "The ROM BIOS could not be read !\n"
               "The new BIOS cannot be compared with it.\n"
               "Nothing was programmed.";
    }
    return nullptr;
}

bool RefuseRunOnUnreadRom(GeneralPage& page, int32_t romDataRead, uint32_t areaMask,
                          int32_t verifyReleaseDate) {
    const char* reason = UnreadRomRefusal(romDataRead, areaMask, verifyReleaseDate);
    // Null means nothing blocks the run, and no box is shown.
    if (!reason) return false;
    page.showBox(reason, "Read ROM", platform::kMB_OK);
    return true;
}

}  // namespace tarvik
