/*
 * Decides which record of the ROM the image checks compare with when the ROM may be torn.
 * RomIdentifiesItself and RomModuleTrusted judge the ROM as read. RomForChecks keeps a
 * self-identifying ROM as it is. Otherwise it clears the date and model ID and fills the model
 * from the last write's record, or from the image once the user agrees when the model is checked.
 */
#include "update/TornRom.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "core/GeneralPage.h"
#include "core/UpdateOptions.h"
#include "image/ImageScan.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

constexpr char kCaption[] = "BIOS Check";
constexpr char kUnknownModelLine[] = "ROM model ID unknown !!";

// The image's model ID as the user reads it: other than printable characters as '?'.
std::string ShownModelId(const BiosImageInfo& image) {
    std::string shown;
    // Reads at most two characters and stops at the first zero: bytes 'Q' and 0x01 show as Q?, and
    // an empty ID shows as -.
    for (char c : std::string_view(image.modelId, strnlen(image.modelId, 2))) {
        shown += std::isgraph(static_cast<unsigned char>(c)) ? c : '?';
    }
    return shown.empty() ? "-" : shown;
}

void SetModelId(BiosImageInfo& rom, std::string_view modelId) {
    // The whole field is zeroed first and at most its size less one is copied, so the ID stays
    // zero-ended; an empty view leaves it cleared.
    std::memset(rom.modelId, 0, sizeof rom.modelId);
    std::memcpy(rom.modelId, modelId.data(), std::min(modelId.size(), sizeof rom.modelId - 1));
}

// Asks whether to program over a ROM of unknown model; an unattended run is
// told that it refuses.
bool UserTakesUnknownModel(GeneralPage& page, const BiosImageInfo& image, bool unattended) {
    const std::string reason =
        "The ROM BIOS cannot identify itself: its model ID cannot be read,\n"
        "and none was recorded before an earlier write.\n"
        "The new BIOS is for model " +
        ShownModelId(image) + ".\n";
    bool yes = false;
    // An unattended run only hears the refusal, so yes stays false.
    if (unattended) {
        page.showBox(reason + "Nothing was programmed.", kCaption, platform::kMB_OK);
    } else {
        yes = page.showBox(reason +
                               "\nUpdate the BIOS only if it is made for this notebook.\n"
                               "Update the BIOS all the same ?",
                           kCaption,
                           platform::kMB_YESNO | platform::kMB_DEFBUTTON2) == platform::kIDYES;
    }
    // The status line is added on every refusal, whether the user was asked or not.
    if (!yes) page.appendStatusLine(kUnknownModelLine);
    return yes;
}

}  // namespace

bool RomModuleTrusted(const BiosImageInfo& rom, bool romRead,
                      const std::optional<FlashWriteRecord>& lastWrite) {
    // A missing record counts as no unfinished write.
    return romRead && rom.flashModule && (!lastWrite || lastWrite->ended);
}

bool RomIdentifiesItself(const BiosImageInfo& rom, bool romRead) {
    return romRead && rom.modelId[0] != 0 && HasFSegmentTag(rom);
}

std::optional<BiosImageInfo> RomForChecks(GeneralPage& page, const BiosImageInfo& rom, bool romRead,
                                          const BiosImageInfo& image, uint32_t areaMask,
                                          bool unattended,
                                          const std::optional<FlashWriteRecord>& lastWrite) {
    if (RomIdentifiesItself(rom, romRead)) return rom;
    // What a torn ROM seems to say of its release is no date: any image is newer.
    BiosImageInfo checked = rom;
    checked.releaseDateNumber = 0;
    checked.releaseDateIsDate = false;
    SetModelId(checked, "");
    // The recorded model takes precedence over asking, even when areaMask does not check the
    // model.
    if (lastWrite && !lastWrite->modelId.empty()) {
        SetModelId(checked, lastWrite->modelId);
        page.appendStatusLine("ROM BIOS cannot identify itself: model ID " + lastWrite->modelId +
                              " recorded before the last write is used !!");
        return checked;
    }
    // Without a model check the empty ID stands and nobody is asked.
    if (!(areaMask & kVerifyModelId)) return checked;
    if (!UserTakesUnknownModel(page, image, unattended)) return std::nullopt;
    // After a Yes the ROM carries the image's own model ID, so the model comparison passes.
    SetModelId(checked, std::string_view(image.modelId, strnlen(image.modelId, 2)));
    return checked;
}

}  // namespace tarvik
