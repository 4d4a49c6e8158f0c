#include "update/BackupStep.h"

#include "core/GeneralPage.h"
#include "platform/window/MessageBox.h"
#include "update/RomBackup.h"

namespace tarvik {

bool BackUpRomBeforeProgramming(GeneralPage& page, const BiosImageInfo& rom,
                                const uint8_t* romBytes, bool unattended, std::string& backupPath) {
    backupPath.clear();
    const RomBackupResult backup = WriteRomBackup(rom, romBytes, romBytes ? rom.length : 0);
    if (backup.written) {
        backupPath = backup.path;
        return true;
    }
    if (unattended) {
        page.appendStatusLine("No backup of the current BIOS !!");
        return true;
    }
    const std::string question = "The current BIOS could not be saved to the backup folder !\n" +
                                 backup.failure + "\n\nUpdate the BIOS without a backup ?";
    return page.showBox(question, "Backup BIOS", platform::MB_YESNO) == platform::IDYES;
}

}  // namespace tarvik
