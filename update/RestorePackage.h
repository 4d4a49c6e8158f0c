#pragma once
// The restore package beside a backup: the running program, the package
// header and the ROM as read. Started from the backup folder, it loads that ROM
// as its own image and puts it back through the normal run and its checks.

#include <cstdint>
#include <string>

namespace tarvik {

struct RestorePackageResult {
    bool written = false;  // the file at path is the package of these ROM bytes
    std::string path;      // the backup's path with ".exe" for ".bin"
    std::string failure;   // when not written: why, in a few words
};

// Writes the restore package of the backup at backupPath (a ".bin" file),
// made executable. The program is the running one without any image it
// carries; a program too large for a load to reach the image behind it gets
// no package. A package already there is kept when it carries these bytes.
RestorePackageResult WriteRestorePackage(const std::string& backupPath, const uint8_t* rom,
                                         uint32_t size);

}  // namespace tarvik
