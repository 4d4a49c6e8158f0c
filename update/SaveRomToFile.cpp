#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "platform/Files.h"
#include "platform/window/MessageBox.h"
#include "update/RomReadout.h"

namespace tarvik {

namespace {

void Report(const char* boxText, const char* statusLine) {
    platform::MessageBox(generalPage.page, boxText, nullptr, platform::MB_OK);
    AppendStatusLine(statusLine);
}

}  // namespace

// The file is written beside its place and renamed over it only when every
// byte is written, so a failed save leaves an existing file as it was.
void SaveRomToFile() {
    FileNameDialogLink* dialog = generalPage.fileNameDialog;
    if (!dialog) return;
    if (process.romCopy.exists() && process.romDataRead == 0) {
        // The copy holds zeros, not the BIOS: saving it would make a file no notebook boots.
        platform::MessageBox(generalPage.page,
                             "The ROM BIOS could not be read !\nThere is nothing to save.",
                             "Save ROM", platform::MB_OK);
        return;
    }
    dialog->runModal();
    if (dialog->cancelled) return;
    if (!process.romCopy.exists()) return;
    const uint32_t romSize = process.romImage.length;
    const size_t size = romSize <= process.romCopy.size ? romSize : process.romCopy.size;
    switch (
        platform::WriteFileAtomicallyReporting(dialog->fileName, process.romCopy.data(), size)) {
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
