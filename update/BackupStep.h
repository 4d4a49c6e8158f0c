#pragma once
// The step of the programming run that saves the ROM it is about to replace.

#include <cstdint>
#include <string>

#include "core/BiosImageInfo.h"

namespace tarvik {

class GeneralPage;

// Writes the backup of the ROM as read (romBytes: rom.length bytes, null when
// the ROM was not read) and its restore package beside it; a package that
// cannot be written is named in "Program Status" and the run goes on. A torn
// ROM (romIsTorn: it may hold part of an unfinished write) is kept as evidence
// under a torn-copy name for model modelId, with no restore package; a copy
// that cannot be written is said in "Program Status". A backup that cannot be
// written ends the run: a box says so and where. True when the run goes on;
// backupPath receives the path written, or stays empty.
bool BackUpRomBeforeProgramming(GeneralPage& page, const BiosImageInfo& rom,
                                const uint8_t* romBytes, bool romIsTorn, const std::string& modelId,
                                std::string& backupPath);

}  // namespace tarvik
