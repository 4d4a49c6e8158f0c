/*
 * Runs the checks an image must pass before it may replace the ROM, telling the user through a
 * VerifyReporter. VerifySignedImage adds the manifest checks and the downgrade question and then
 * hands over to VerifyImage. The entry points without an image take it from process.newImage, pick
 * the signed path when a release manifest came with it, and by default report through the bound
 * General page. Each path stops at its first failure.
 */
#include "image/VerifyImage.h"

#include <cstring>

#include "core/BoxCause.h"
#include "core/BoxKinds.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "core/UpdateOptions.h"
#include "image/ImageScan.h"
#include "image/ReleaseDate.h"

namespace tarvik {

namespace {

constexpr const char* kCheckCaption = "BIOS Check";
constexpr const char* kOlderImageQuestion =
    "The current BIOS is newer than your binary file\n\n"
    "Are you sure to update BIOS with the older one?\n\t\t\t\t";
constexpr const char* kDowngradeQuestion =
    "The signed BIOS release is older than the current BIOS.\n\n"
    "Do you want to downgrade the BIOS?";

// Turns a three-byte model ID into display text: it stops at the first zero byte, shows a
// non-printable byte as '?', and gives "none" for an empty ID; e.g. {'A', 0x01, 0} gives "A?".
std::string ModelIdText(const char (&id)[3]) {
    std::string text;
    for (char c : id) {
        if (c == 0) break;
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text.empty() ? "none" : text;
}

}  // namespace

std::string ModelIdCause(const BiosImageInfo& image, const BiosImageInfo& rom) {
    const std::string romId = ModelIdText(rom.modelId);
    // e.g. ROM "AB" and an empty image ID give "Model ID of the ROM: AB, of the image: none. Load
    // the BIOS image made for this notebook (model AB)."
    return "Model ID of the ROM: " + romId + ", of the image: " + ModelIdText(image.modelId) +
           ". Load the BIOS image made for this notebook (model " + romId + ").";
}

void PageVerifyReporter::reportFailure(const char* boxText, const char* line, bool atTopVisibleLine,
                                       std::string_view cause) {
    // The box comes first and the status line after it.
    ShowBoxWithCause(page_, boxText, kCheckCaption, kBoxOk, cause);
    if (atTopVisibleLine) {
        page_.insertStatusLineAtTop(line);
    } else {
        page_.appendStatusLine(line);
    }
}

bool PageVerifyReporter::acceptOlderImage() {
    return page_.showBox(kOlderImageQuestion, "Warning", kBoxOkCancel) == kAnswerOk;
}

bool PageVerifyReporter::confirmDowngrade() {
    return page_.showBox(kDowngradeQuestion, "Warning",
                         kBoxYesNo | kBoxExclamation | kBoxSecondIsDefault) == kAnswerYes;
}

VerifyResult VerifyImage(const BiosImageInfo& image, const BiosImageInfo& rom, uint32_t mask,
                         bool checkReleaseDate, VerifyReporter& reporter) {
    // Reports a failure and hands back its result, so each check is a single return.
    auto fail = [&reporter](VerifyResult result, const char* boxText, const char* line,
                            bool atTopVisibleLine, std::string_view cause = {}) {
        reporter.reportFailure(boxText, line, atTopVisibleLine, cause);
        return result;
    };
    if (image.length == 0) {
        // A zero length is refused whatever the mask says.
        return fail(SizeError, "File size error !", "File size is zero !!", true);
    }
    if ((mask & kVerifySize) && image.length != rom.length) {
        return fail(SizeError, "File size compare error !", "File size is mismatch !!", true);
    }
    // The question is asked only when the image is not newer than the ROM; declining returns
    // ReleaseDateDeclined with no failure box or status line.
    if ((checkReleaseDate || (mask & kVerifyReleaseDate)) &&
        !IsNewerRelease({image.releaseDateNumber, image.releaseDateIsDate},
                        {rom.releaseDateNumber, rom.releaseDateIsDate}) &&
        !reporter.acceptOlderImage()) {
        return ReleaseDateDeclined;
    }
    // strncmp compares at most three bytes and stops at a zero byte, so IDs shorter than three
    // characters compare by their text.
    if ((mask & kVerifyModelId) && std::strncmp(image.modelId, rom.modelId, 3) != 0) {
        return fail(ModelIdMismatch, "Model ID check error !", "Model ID Mismatch !!", false,
                    ModelIdCause(image, rom));
    }
    // Only the checksum's low byte must be zero; e.g. 0x1200 passes and 0x1201 fails.
    if ((mask & kVerifyChecksum) && (image.checksum & 0xFF) != 0) {
        return fail(ChecksumError, "CheckSum check error !", "CheckSum check error !!", false);
    }
    // The F-segment tag is checked whatever the mask says.
    if (!HasFSegmentTag(image)) {
        return fail(FSegmentMissing, "BIOS F-segment check error !", "Can't find BIOS Signature !!",
                    false);
    }
    return Passed;
}

VerifyResult VerifySignedImage(const BiosImageInfo& image, const BiosImageInfo& rom,
                               const ReleaseManifest& manifest, uint32_t mask,
                               bool checkReleaseDate, VerifyReporter& reporter) {
    // The image's ID must match both the ROM's and the manifest's; the cause text names only the
    // ROM and image IDs.
    if (std::strncmp(image.modelId, rom.modelId, 3) != 0 ||
        std::strncmp(image.modelId, manifest.model, 3) != 0) {
        reporter.reportFailure("Model ID check error !", "Model ID Mismatch !!", false,
                               ModelIdCause(image, rom));
        return ModelIdMismatch;
    }
    // The release date must equal the manifest's exactly; a mismatch is reported as a manifest
    // mismatch but returns ReleaseDateDeclined.
    if (image.releaseDate != manifest.releaseDate) {
        reporter.reportFailure("Release manifest does not match the file !",
                               "BIOS signature is not accepted !!", false, {});
        return ReleaseDateDeclined;
    }
    // Forcing the model ID bit makes VerifyImage repeat the model ID check even when the caller's
    // mask leaves it out.
    const uint32_t signedMask = mask | kVerifyModelId;
    if (IsNewerRelease({rom.releaseDateNumber, rom.releaseDateIsDate},
                       {image.releaseDateNumber, image.releaseDateIsDate})) {
        if (!reporter.confirmDowngrade()) return ReleaseDateDeclined;
        // After a confirmed downgrade both release-date triggers are cleared, so acceptOlderImage
        // is not asked as well.
        return VerifyImage(image, rom, signedMask & ~kVerifyReleaseDate, false, reporter);
    }
    return VerifyImage(image, rom, signedMask, checkReleaseDate, reporter);
}

VerifyResult VerifyImageAgainst(const BiosImageInfo& rom, VerifyReporter& reporter) {
    // A present release means the image came through a signed manifest, whose contents then
    // constrain the checks.
    if (process.newImageRelease.present) {
        return VerifySignedImage(process.newImage, rom, process.newImageRelease.manifest,
                                 process.areaMask, process.options.verifyReleaseDate != 0,
                                 reporter);
    }
    return VerifyImage(process.newImage, rom, process.areaMask,
                       process.options.verifyReleaseDate != 0, reporter);
}

VerifyResult VerifyImage(VerifyReporter& reporter) {
    return VerifyImageAgainst(process.romImage, reporter);
}

VerifyResult VerifyImage() { return VerifyImageAgainst(process.romImage); }

VerifyResult VerifyImageAgainst(const BiosImageInfo& rom) {
    // The reporter lives only for this call and borrows the page that BoundGeneralPage returns.
    PageVerifyReporter onPage(BoundGeneralPage());
    return VerifyImageAgainst(rom, onPage);
}

}  // namespace tarvik
