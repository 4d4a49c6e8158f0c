#include "image/LoadBiosImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "platform/Files.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {

constexpr size_t kExtraBufferBytes = 0x200000;

// The file to load, or false when the user cancelled (or no dialog exists).
bool ChooseFile(GeneralPage& page, std::string& fileName) {
    if (process.options.autoRunPending) {
        fileName = process.ownImageFileName;
        page.presetFileName(fileName);
        return true;
    }
    return page.askFileName(fileName);
}

// Reads the file into the start of imageBuffer; the number of bytes read, or
// false after the failure's box and line.
bool ReadIntoImageBuffer(GeneralPage& page, const std::string& fileName, size_t& count) {
    const size_t limit = std::min<size_t>(process.imageBuffer.size, UINT32_MAX);
    std::vector<uint8_t> bytes;
    switch (platform::ReadFilePrefixReporting(fileName, limit, bytes)) {
        case platform::FileReadResult::NotOpened:
            page.showBox("Could not open file.", nullptr, platform::MB_OK);
            page.appendStatusLine("Could not open file");
            return false;
        case platform::FileReadResult::NotRead:
            page.showBox("Read File Error !", nullptr, platform::MB_OK);
            page.appendStatusLine("Read File Error !!");
            return false;
        case platform::FileReadResult::Read:
            break;
    }
    count = std::min(bytes.size(), limit);
    std::copy_n(bytes.begin(), count, process.imageBuffer.data());
    return true;
}

}  // namespace

void LoadBiosImage() { LoadBiosImage(BoundGeneralPage()); }

void LoadBiosImage(GeneralPage& page) {
    if (!process.imageBuffer.exists() &&
        !process.imageBuffer.allocate(size_t{process.romImage.length} + kExtraBufferBytes)) {
        return;
    }
    std::string fileName;
    if (!ChooseFile(page, fileName)) return;

    if (!process.options.ftpFileGiven) {
        size_t count = 0;
        if (!ReadIntoImageBuffer(page, fileName, count)) return;
        const ImageSpan span = LocateImage(process.imageBuffer.data(), count);
        process.newImage.data = process.imageBuffer.data() + span.offset;
        process.newImage.length = static_cast<uint32_t>(span.length);
    }

    page.appendStatusLine("Loading BIOS binary file OK !!!");
    ScanBiosImage(process.newImage);
    ComputeImageChecksum(process.newImage);
    ShowNewBiosInfo(page, process.newImage);
}

std::vector<std::string> NewBiosInfoLines(const BiosImageInfo& image) {
    char checksum[8];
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
