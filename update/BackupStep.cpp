#include "update/BackupStep.h"

#include "core/GeneralPage.h"
#include "update/RestorePackage.h"
#include "update/RomBackup.h"
#include "window/MessageBox.h"

namespace tarvik {

bool BackUpRomBeforeProgramming(GeneralPage& page, const BiosImageInfo& rom,
                                const uint8_t* romBytes, bool romIsTorn, const std::string& modelId,
                                std::string& backupPath) {
    backupPath.clear();
    const uint32_t size = romBytes ? rom.length : 0;
    if (romIsTorn) {
        // Nothing offers to put a torn ROM back, and nothing takes it for a backup.
        const RomBackupResult copy = WriteTornCopy(modelId, romBytes, size);
        page.appendStatusLine("No restore package: the ROM holds an interrupted write.");
        if (copy.written) {
            backupPath = copy.path;
            page.appendStatusLine("Torn ROM kept as " + copy.path.substr(copy.path.rfind('/') + 1));
        } else {
            page.appendStatusLine("Torn ROM not kept: " + copy.failure);
        }
        return true;
    }
    const RomBackupResult backup = WriteRomBackup(rom, romBytes, size);
    if (!backup.written) {
        page.showBox("The current BIOS could not be saved to the backup folder !\n" +
                         backup.failure + "\n\nNothing was programmed.",
                     "Backup BIOS", platform::kMB_OK);
        page.appendStatusLine("No backup of the current BIOS: nothing programmed !!");
        return false;
    }
    backupPath = backup.path;
    const RestorePackageResult restore = WriteRestorePackage(backup.path, romBytes, size);
    if (!restore.written) page.appendStatusLine("No restore package: " + restore.failure);
    return true;
}

}  // namespace tarvik
