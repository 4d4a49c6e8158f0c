/*
 * Runs the load command: choose a file, read it within imageBuffer's size, check its signature and
 * release manifest when a key is set, copy it into imageBuffer, and point process.newImage at the
 * image inside it. Scanning, the checksum and the "NEW BIOS Information" list follow. When a file
 * was read, its "Program Status" line and any reasons it misfits the ROM come last. A read or
 * signature failure shows its box and lines and returns before process.newImage or
 * process.newImageRelease change.
 */
#include "image/LoadBiosImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/BoxCause.h"
#include "core/BoxKinds.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "image/ImageSignature.h"
#include "image/LoadReport.h"
#include "image/ManifestText.h"
#include "image/SignedRelease.h"
#include "os/Files.h"

namespace tarvik {

namespace {

// The file to load, or false when the user cancelled (or no dialog exists).
// ownFile tells the program's own file (the automatic run) from a chosen one.
bool ChooseFile(GeneralPage& page, std::string& fileName, bool& ownFile) {
    // A pending automatic run takes the program's own file without asking; the page only shows its
    // name.
    ownFile = process.options.autoRunPending != 0;
    if (ownFile) {
        fileName = process.ownImageFileName;
        page.presetFileName(fileName);
        return true;
    }
    return page.askFileName(fileName);
}

// Reads the file, at most as much as imageBuffer holds (cut tells a longer
// file); false after the failure's box and lines.
bool ReadImageFile(GeneralPage& page, const std::string& fileName, std::vector<uint8_t>& bytes,
                   bool& cut) {
    // Reading one byte beyond limit tells a longer file: with a 1000-byte buffer, a 1500-byte file
    // yields 1001 bytes, so cut is set and the bytes are trimmed to 1000. The UINT32_MAX cap keeps
    // the count within newImage.length's 32 bits.
    const size_t limit = std::min<size_t>(process.imageBuffer.size, UINT32_MAX);
    switch (platform::ReadFilePrefixReporting(fileName, limit + 1, bytes)) {
        case platform::FileReadResult::NotOpened:
            ShowBoxWithCause(page, "Could not open file.", nullptr, kBoxOk,
                             UnopenedImageCause(fileName));
            page.appendStatusLine("Could not open file");
            page.appendStatusLine(UnreadFileLine(fileName));
            return false;
        case platform::FileReadResult::NotRead:
            page.showBox("Read File Error !", nullptr, kBoxOk);
            page.appendStatusLine("Read File Error !!");
            page.appendStatusLine(UnreadFileLine(fileName));
            return false;
        case platform::FileReadResult::Read:
            break;
    }
    cut = bytes.size() > limit;
    if (cut) bytes.resize(limit);
    return true;
}

// With an image key, the bytes read must carry a good signature in the file
// beside them and come with a signed release manifest; false after the
// refusal's box and line. Sets release to the accepted manifest.
bool SignatureAccepted(GeneralPage& page, const std::string& fileName,
                       const std::vector<uint8_t>& bytes, NewImageRelease& release) {
    release = NewImageRelease{};
    if (!ImageSignatureRequired(process.options)) return true;
    std::vector<uint8_t> signature;
    std::vector<uint8_t> manifest;
    std::vector<uint8_t> manifestSignature;
    // The first failing check sets refusal; only a missing signature file also gets a cause to
    // show.
    const char* refusal = nullptr;
    std::string cause;
    const std::string signatureFile = fileName + std::string(kSignatureSuffix);
    // One byte beyond the signature size is read, so a longer file arrives too long and fails the
    // exact size test in ImageSignatureAccepted instead of being cut to fit.
    if (platform::ReadFilePrefixReporting(signatureFile, kImageSignatureBytes + 1, signature) !=
        platform::FileReadResult::Read) {
        refusal = kSignatureFileMissingText;
        cause = MissingSignatureCause(signatureFile);
    } else if (!ImageSignatureAccepted(process.options, bytes, signature)) {
        refusal = kSignatureErrorText;
    } else if (platform::ReadFilePrefixReporting(fileName + std::string(kManifestSuffix),
                                                 kManifestMaxBytes + 1,
                                                 manifest) != platform::FileReadResult::Read ||
               platform::ReadFilePrefixReporting(fileName + std::string(kManifestSignatureSuffix),
                                                 kImageSignatureBytes + 1, manifestSignature) !=
                   platform::FileReadResult::Read) {
        // A missing or unreadable manifest and a missing or unreadable manifest signature get the
        // same refusal.
        refusal = kManifestMissingText;
    } else {
        // The manifest is checked only after the image's own signature passed; release.present is
        // true only when nothing refused it.
        const ReleaseRefusal checked =
            CheckSignedRelease(process.options, manifest, manifestSignature, bytes,
                               CurrentReleaseFacts(), release.manifest);
        if (checked != ReleaseRefusal::None) refusal = ReleaseRefusalText(checked);
        release.present = checked == ReleaseRefusal::None;
    }
    if (refusal == nullptr) return true;
    ShowBoxWithCause(page, refusal, "BIOS Check", kBoxOk, cause);
    page.appendStatusLine("BIOS signature is not accepted !!");
    return false;
}

}  // namespace

void LoadBiosImage() { LoadBiosImage(BoundGeneralPage()); }

void LoadBiosImage(GeneralPage& page) {
    // The buffer is allocated once, with room for the ROM's size plus kImageBufferExtraBytes; a
    // failed allocation ends the command without a box.
    if (!process.imageBuffer.exists() &&
        !process.imageBuffer.allocate(size_t{process.romImage.length} + kImageBufferExtraBytes)) {
        return;
    }
    std::string fileName;
    bool ownFile = false;
    if (!ChooseFile(page, fileName, ownFile)) return;

    std::string fileLine;
    // With a download file configured, no file is read here and the scan below works on
    // process.newImage as it stands; fileLine stays empty, so the misfit lines are skipped.
    if (!process.options.ftpFileGiven) {
        std::vector<uint8_t> bytes;
        bool cut = false;
        if (!ReadImageFile(page, fileName, bytes, cut)) return;
        // A refused file leaves the loaded image as it was.
        NewImageRelease release;
        // The program's own file is never signature-checked.
        if (!ownFile && !SignatureAccepted(page, fileName, bytes, release)) return;
        process.newImageRelease = release;
        const size_t count = bytes.size();
        // count is at most limit, which is at most the buffer's size, so the copy fits.
        std::copy_n(bytes.begin(), count, process.imageBuffer.data());
        // The image may start after a package's program part and header, so newImage points into
        // the buffer at span.offset.
        const ImageSpan span = LocateImage(process.imageBuffer.data(), count);
        process.newImage.data = process.imageBuffer.data() + span.offset;
        process.newImage.length = static_cast<uint32_t>(span.length);
        fileLine = LoadedFileLine(fileName, count, cut);
    }

    page.appendStatusLine("Loading BIOS binary file OK !!!");
    ScanBiosImage(process.newImage);
    ComputeImageChecksum(process.newImage);
    ShowNewBiosInfo(page, process.newImage);
    if (fileLine.empty()) return;
    page.appendStatusLine(fileLine);
    for (const std::string& line : ImageMisfitLines(process.newImage, process.romImage.length)) {
        page.appendStatusLine(line);
    }
}

std::vector<std::string> NewBiosInfoLines(const BiosImageInfo& image) {
    char checksum[8];
    // Lowercase hex without leading zeros: 0x1a2b shows as "1a2b"; eight bytes hold any 16-bit
    // value and its terminator.
    std::snprintf(checksum, sizeof checksum, "%x", static_cast<unsigned>(image.checksum));
    return {BoundedLine("BIOS Version   : ", image.version),
            BoundedLine("BIOS Serial No : ", image.serialNo),
            BoundedLine("Release Date   : ", image.releaseDate),
            BoundedLine("CheckSum       : 0x", checksum)};
}

void ShowNewBiosInfo() { ShowNewBiosInfo(BoundGeneralPage(), process.newImage); }

void ShowNewBiosInfo(GeneralPage& page, const BiosImageInfo& image) {
    page.fillNewImageList(NewBiosInfoLines(image));
}

}  // namespace tarvik
