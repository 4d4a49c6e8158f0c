#include "update/BackupStep.h"

#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "platform/window/MessageBox.h"
#include "update/RomBackup.h"

namespace tarvik {

bool BackUpRomBeforeProgramming(std::string& backupPath) {
    backupPath.clear();
    const BiosImageInfo& rom = process.romImage;
    const bool read = process.romDataRead != 0 && process.romCopy.exists() &&
                      process.romCopy.size >= rom.length;
    const RomBackupResult backup =
        WriteRomBackup(rom, read ? process.romCopy.data() : nullptr, read ? rom.length : 0);
    if (backup.written) {
        backupPath = backup.path;
        return true;
    }
    if (process.options.unattended == 1) {
        AppendStatusLine("No backup of the current BIOS !!");
        return true;
    }
    const std::string question = "The current BIOS could not be saved to the backup folder !\n" +
                                 backup.failure + "\n\nUpdate the BIOS without a backup ?";
    return platform::MessageBox(generalPage.page, question.c_str(), "Backup BIOS",
                                platform::MB_YESNO) == platform::IDYES;
}

}  // namespace tarvik
