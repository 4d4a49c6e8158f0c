#include "update/BackupStep.h"

#include "core/GeneralPage.h"
#include "update/BackupHistory.h"
#include "update/RestorePackage.h"
#include "update/RomBackup.h"
#include "window/MessageBox.h"

namespace tarvik {

bool BackUpRomBeforeProgramming(GeneralPage& page, const BiosImageInfo& rom,
                                const uint8_t* romBytes, bool unattended, std::string& backupPath) {
    backupPath.clear();
    const RomBackupResult backup = WriteRomBackup(rom, romBytes, romBytes ? rom.length : 0);
    if (backup.written) {
        backupPath = backup.path;
        // A ROM that holds part of an interrupted write is kept, but nothing
        // offers to put it back.
        if (ReadLastRunEntries().interrupted()) {
            page.appendStatusLine("No restore package: the ROM holds an interrupted write.");
            return true;
        }
        const RestorePackageResult restore =
            WriteRestorePackage(backup.path, romBytes, romBytes ? rom.length : 0);
        if (!restore.written) page.appendStatusLine("No restore package: " + restore.failure);
        return true;
    }
    if (unattended) {
        page.appendStatusLine("No backup of the current BIOS !!");
        return true;
    }
    const std::string question = "The current BIOS could not be saved to the backup folder !\n" +
                                 backup.failure + "\n\nUpdate the BIOS without a backup ?";
    // Going on without a way back must be chosen: Enter answers No.
    return page.showBox(question, "Backup BIOS", platform::kMB_YESNO | platform::kMB_DEFBUTTON2) ==
           platform::kIDYES;
}

}  // namespace tarvik
