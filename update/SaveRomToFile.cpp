#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "platform/Files.h"
#include "platform/window/MessageBox.h"
#include "update/RomReadout.h"

namespace tarvik {

// The file is written beside its place and renamed over it only when every
// byte is written, so a failed save leaves an existing file as it was.
void SaveRomToFile() {
    FileNameDialogLink* dialog = generalPage.fileNameDialog;
    if (!dialog) return;
    dialog->runModal();
    if (dialog->cancelled) return;
    if (!process.romCopy.exists()) return;
    const uint32_t romSize = process.romImage.length;
    const size_t size = romSize <= process.romCopy.size ? romSize : process.romCopy.size;
    if (!platform::WriteFileAtomically(dialog->fileName, process.romCopy.data(), size)) {
        platform::MessageBox(generalPage.page, "Could not open file.", nullptr, platform::MB_OK);
        AppendStatusLine("Could not open file");
        return;
    }
    AppendStatusLine("Save BIOS file OK !!!");
}

}  // namespace tarvik
