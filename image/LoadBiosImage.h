#pragma once
// The load command: reads an image file (or the program's own package) into
// imageBuffer, identifies it and lists it under "NEW BIOS Information".

#include <string>
#include <vector>

#include "core/BiosImageInfo.h"

namespace tarvik {

class GeneralPage;

// The command on the bound General page.
void LoadBiosImage();
// Allocates imageBuffer on first use, takes the program's own file during the
// automatic run or asks the page for a file name, reads the file (unless a
// download file is configured), locates and scans the image into
// process.newImage, and lists it on the page.
void LoadBiosImage(GeneralPage& page);

// The four lines of "NEW BIOS Information": version, serial number, release
// date and checksum.
std::vector<std::string> NewBiosInfoLines(const BiosImageInfo& image);
// Lists process.newImage on the bound General page.
void ShowNewBiosInfo();
// Replaces the page's "NEW BIOS Information" with the image's four lines.
void ShowNewBiosInfo(GeneralPage& page, const BiosImageInfo& image);

}  // namespace tarvik
