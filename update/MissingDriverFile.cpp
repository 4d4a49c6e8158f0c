#include "update/MissingDriverFile.h"

#include "core/GeneralPage.h"
#include "flash/FlashRoute.h"

namespace tarvik {

std::string MissingDriverFileLine() {
    const std::string missing = CurrentFlashRoute().missingDriverFile();
    return missing.empty() ? std::string() : "Driver file not found: " + missing;
}

void NameMissingDriverFile(GeneralPage& page) {
    const std::string line = MissingDriverFileLine();
    if (!line.empty()) page.appendStatusLine(line);
}

}  // namespace tarvik
