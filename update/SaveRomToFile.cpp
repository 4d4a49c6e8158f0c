#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "platform/SaveFile.h"
#include "platform/window/MessageBox.h"
#include "update/RomReadout.h"

namespace tarvik {

namespace {

void Report(const char* boxText, const char* statusLine) {
    platform::MessageBox(generalPage.page, boxText, nullptr, platform::MB_OK);
    AppendStatusLine(statusLine);
}

}  // namespace

// An ordinary file is written beside its place and renamed over it only when
// every byte is written, so a failed save leaves it as it was; other targets
// follow the rules of SaveFileReporting.
void SaveRomToFile() {
    FileNameDialogLink* dialog = generalPage.fileNameDialog;
    if (!dialog) return;
    dialog->runModal();
    if (dialog->cancelled) return;
    if (!process.romCopy.exists()) return;
    const uint32_t romSize = process.romImage.length;
    const size_t size = romSize <= process.romCopy.size ? romSize : process.romCopy.size;
    switch (
        platform::SaveFileReporting(dialog->fileName, process.romCopy.data(), size)) {
        case platform::FileWriteResult::NotCreated:
            Report("Could not open file.", "Could not open file");
            return;
        case platform::FileWriteResult::NotWritten:
            Report("Write File Error !", "Write File Error !!");
            return;
        case platform::FileWriteResult::Written:
            AppendStatusLine("Save BIOS file OK !!!");
            return;
    }
}

}  // namespace tarvik
