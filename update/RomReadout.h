#pragma once
// The BIOS now in the flash ROM: read into romCopy and identified in romImage,
// listed in "ROM BIOS Information", and saved to a file.

#include <cstdint>

#include "core/BiosImageInfo.h"

namespace tarvik {

class GeneralPage;
struct ByteBuffer;

// Reads and identifies the ROM; sets startupStatus 0x10 or 0x20 on the
// driver's failures. True when romCopy was read and romImage identified.
bool ReadRom();
// Fills "ROM BIOS Information" of the bound General page from romImage.
void ShowRomInfo();
// Fills the page's "ROM BIOS Information" from the ROM's record.
void ShowRomInfo(GeneralPage& page, const BiosImageInfo& rom);
// The "SAVE ROM BIOS TO FILE" command on the bound General page.
void SaveRomToFile();
// Asks the page for a file name and writes the first romSize bytes of romCopy
// there as a bare image; the outcome is told on the page.
void SaveRomToFile(GeneralPage& page, const ByteBuffer& romCopy, uint32_t romSize);

}  // namespace tarvik
