#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "image/LoadReport.h"
#include "os/FileNameCase.h"
#include "os/SaveFile.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

void Report(GeneralPage& page, const char* boxText, const char* statusLine,
            std::string_view cause = {}) {
    ShowBoxWithCause(page, boxText, nullptr, platform::kMB_OK, cause);
    page.appendStatusLine(statusLine);
}

std::string UncreatedFileCause(const std::string& fileName) {
    return "Could not create " + FullFilePath(fileName) +
           ". Choose a folder where files may be written, or another name.";
}

// The name field keeps the last file loaded (perhaps the only copy of the
// old BIOS): replacing what is there must be chosen, Enter answers No.
bool ReplaceConfirmed(GeneralPage& page, const std::string& fileName) {
    const std::string question = fileName + " already exists.\n\nReplace it with the ROM BIOS ?";
    return page.showBox(question, "Save ROM",
                        platform::kMB_YESNO | platform::kMB_DEFBUTTON2 |
                            platform::kMB_ICONEXCLAMATION) == platform::kIDYES;
}

}  // namespace

// An ordinary file is written beside its place and renamed over it only when
// every byte is written, so a failed save leaves it as it was; other targets
// follow the rules of SaveFileReporting.
void SaveRomToFile() {
    SaveRomToFile(BoundGeneralPage(), process.romCopy, process.romImage.length,
                  process.romDataRead != 0);
}

void SaveRomToFile(GeneralPage& page, const ByteBuffer& romCopy, uint32_t romSize, bool romRead) {
    if (romCopy.exists() && !romRead) {
        // The copy holds zeros, not the BIOS: saving it would make a file no notebook boots.
        page.showBox("The ROM BIOS could not be read !\nThere is nothing to save.", "Save ROM",
                     platform::kMB_OK);
        return;
    }
    std::string fileName;
    if (!page.askFileName(fileName)) return;
    if (!romCopy.exists()) return;
    if (platform::NameTakenIgnoringCase(fileName) && !ReplaceConfirmed(page, fileName)) return;
    const size_t size = romSize <= romCopy.size ? romSize : romCopy.size;
    switch (platform::SaveFileReporting(fileName, romCopy.bytes.get(), size)) {
        case platform::FileWriteResult::NotCreated:
            Report(page, "Could not open file.", "Could not open file",
                   UncreatedFileCause(fileName));
            return;
        case platform::FileWriteResult::NotWritten:
            Report(page, "Write File Error !", "Write File Error !!");
            return;
        case platform::FileWriteResult::Written:
            page.appendStatusLine("Save BIOS file OK !!!");
            return;
    }
}

}  // namespace tarvik
