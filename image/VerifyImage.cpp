#include "image/VerifyImage.h"

#include <cstring>

#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "core/UpdateOptions.h"
#include "image/ImageScan.h"
#include "image/ImageView.h"
#include "image/ReleaseDate.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {

constexpr const char* kCheckCaption = "BIOS Check";
constexpr const char* kOlderImageQuestion =
    "The current BIOS is newer than your binary file\n\n"
    "Are you sure to update BIOS with the older one?\n\t\t\t\t";

enum class LinePlace { TopVisible, Appended };

// Shows the failure's box and writes its line, unless verifying quietly.
VerifyResult Fail(VerifyResult result, const char* boxText, const char* line, LinePlace place) {
    if (process.quietCheck) return result;
    platform::MessageBox(generalPage.page, boxText, kCheckCaption, platform::MB_OK);
    if (place == LinePlace::TopVisible) {
        InsertStatusLineAtTop(line);
    } else {
        AppendStatusLine(line);
    }
    return result;
}

// "A!F0" at offset 8 of any segment, a last partial one included.
bool HasFSegmentTag(const BiosImageInfo& image) {
    const ImageView view(image.data, image.length);
    constexpr uint32_t kFSegmentTag = TagWord("A!F0");
    for (uint64_t segment = 0; segment < view.length(); segment += kSegmentSize) {
        if (view.hasTag(segment + 8, kFSegmentTag)) return true;
    }
    return false;
}

}  // namespace

VerifyResult VerifyImage() {
    const BiosImageInfo& image = process.newImage;
    const BiosImageInfo& rom = process.romImage;
    const uint32_t mask = process.areaMask;

    if (image.length == 0) {
        return Fail(SizeError, "File size error !", "File size is zero !!", LinePlace::TopVisible);
    }
    if ((mask & kVerifySize) && image.length != rom.length) {
        return Fail(SizeError, "File size compare error !", "File size is mismatch !!",
                    LinePlace::TopVisible);
    }
    if ((process.options.verifyReleaseDate || (mask & kVerifyReleaseDate)) &&
        !IsNewerRelease({image.releaseDateNumber, image.releaseDateIsDate},
                        {rom.releaseDateNumber, rom.releaseDateIsDate})) {
        if (process.quietCheck) return ReleaseDateDeclined;
        if (platform::MessageBox(generalPage.page, kOlderImageQuestion, "Warning",
                                 platform::MB_OKCANCEL) != platform::IDOK) {
            return ReleaseDateDeclined;
        }
    }
    if ((mask & kVerifyModelId) && std::strncmp(image.modelId, rom.modelId, 3) != 0) {
        return Fail(ModelIdMismatch, "Model ID check error !", "Model ID Mismatch !!",
                    LinePlace::Appended);
    }
    if ((mask & kVerifyChecksum) && (image.checksum & 0xFF) != 0) {
        return Fail(ChecksumError, "CheckSum check error !", "CheckSum check error !!",
                    LinePlace::Appended);
    }
    if (!HasFSegmentTag(image)) {
        return Fail(FSegmentMissing, "BIOS F-segment check error !", "Can't find BIOS Signature !!",
                    LinePlace::Appended);
    }
    return Passed;
}

}  // namespace tarvik
