#pragma once
// The step of the programming run that saves the ROM it is about to replace.

#include <string>

namespace tarvik {

// Writes the backup of the ROM as last read. When it cannot be written, asks
// whether to go on without one (an unattended run goes on and says so in
// "Program Status"). True when the run goes on; backupPath receives the
// backup's path, or stays empty without one.
bool BackUpRomBeforeProgramming(std::string& backupPath);

}  // namespace tarvik
