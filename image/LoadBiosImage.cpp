#include "image/LoadBiosImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "platform/Files.h"
#include "platform/window/ListBox.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {

constexpr size_t kExtraBufferBytes = 0x200000;

// The file to load, or false when the user cancelled (or no dialog exists).
bool ChooseFile(std::string& fileName) {
    FileNameDialogLink* dialog = generalPage.fileNameDialog;
    if (process.options.autoRunPending) {
        fileName = process.ownImageFileName;
        if (dialog) {
            dialog->fileName = fileName;
            dialog->cancelled = 0;
        }
        return true;
    }
    if (!dialog) return false;
    dialog->runModal();
    if (dialog->cancelled) return false;
    fileName = dialog->fileName;
    return true;
}

// Reads the file into the start of imageBuffer; the number of bytes read, or
// false after the failure's box and line.
bool ReadIntoImageBuffer(const std::string& fileName, size_t& count) {
    const size_t limit = std::min<size_t>(process.imageBuffer.size, UINT32_MAX);
    std::vector<uint8_t> bytes;
    switch (platform::ReadFilePrefixReporting(fileName, limit, bytes)) {
        case platform::FileReadResult::NotOpened:
            platform::MessageBox(generalPage.page, "Could not open file.", nullptr,
                                 platform::MB_OK);
            AppendStatusLine("Could not open file");
            return false;
        case platform::FileReadResult::NotRead:
            platform::MessageBox(generalPage.page, "Read File Error !", nullptr, platform::MB_OK);
            AppendStatusLine("Read File Error !!");
            return false;
        case platform::FileReadResult::Read:
            break;
    }
    count = std::min(bytes.size(), limit);
    std::copy_n(bytes.begin(), count, process.imageBuffer.data());
    return true;
}

}  // namespace

void LoadBiosImage() {
    if (!process.imageBuffer.exists() &&
        !process.imageBuffer.allocate(size_t{process.romImage.length} + kExtraBufferBytes)) {
        return;
    }
    std::string fileName;
    if (!ChooseFile(fileName)) return;

    if (!process.options.ftpFileGiven) {
        size_t count = 0;
        if (!ReadIntoImageBuffer(fileName, count)) return;
        const ImageSpan span = LocateImage(process.imageBuffer.data(), count);
        process.newImage.data = process.imageBuffer.data() + span.offset;
        process.newImage.length = static_cast<uint32_t>(span.length);
    }

    AppendStatusLine("Loading BIOS binary file OK !!!");
    ScanBiosImage(process.newImage);
    ComputeImageChecksum(process.newImage);
    ShowNewBiosInfo();
}

void ShowNewBiosInfo() {
    platform::ListBox* list = generalPage.newBiosInfo;
    if (!list) return;
    const BiosImageInfo& image = process.newImage;
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%x", static_cast<unsigned>(image.checksum));
    list->resetContent();
    list->addString(BoundedLine("BIOS Version   : ", image.version));
    list->addString(BoundedLine("BIOS Serial No : ", image.serialNo));
    list->addString(BoundedLine("Release Date   : ", image.releaseDate));
    list->addString(BoundedLine("CheckSum       : 0x", checksum));
}

}  // namespace tarvik
