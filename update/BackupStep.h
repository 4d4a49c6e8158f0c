#pragma once
// The step of the programming run that saves the ROM it is about to replace.

#include <cstdint>
#include <string>

#include "core/BiosImageInfo.h"

namespace tarvik {

class GeneralPage;

// Writes the backup of the ROM as read (romBytes: rom.length bytes, null when
// the ROM was not read) and its restore package beside it; a package that
// cannot be written is named in "Program Status" and the run goes on. A ROM
// torn by an interrupted run (see BackupHistory) gets no restore package. When it cannot be
// written, asks on the page whether to go on without one (an unattended run goes on and says so in
// "Program Status"). True when the run goes on; backupPath receives the backup's path, or stays
// empty without one.
bool BackUpRomBeforeProgramming(GeneralPage& page, const BiosImageInfo& rom,
                                const uint8_t* romBytes, bool unattended, std::string& backupPath);

}  // namespace tarvik
