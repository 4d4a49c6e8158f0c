#pragma once
// Telling the user what a programming call that did not end verified left in
// the flash ROM: nothing, or a partly written ROM that must not be restarted.

#include <string>

#include "update/ReadBack.h"

namespace tarvik {

class GeneralPage;

// Shows the ROM's state in a "Verify ROM" box on the page, naming the backup
// (an empty path: none was written), and appends its line to "Program Status".
// biosReportedSuccess: what the BIOS answered to the programming call.
void ReportRomState(GeneralPage& page, const ReadBackResult& readBack, bool biosReportedSuccess,
                    const std::string& backupPath);

// The state in a few words, for the history line.
std::string RomStateWords(const ReadBackResult& readBack);

}  // namespace tarvik
