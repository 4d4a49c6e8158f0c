#pragma once
// The BIOS now in the flash ROM: read into romCopy and identified in romImage,
// listed in "ROM BIOS Information", and saved to a file.

namespace tarvik {

// Reads and identifies the ROM; sets startupStatus 0x10 or 0x20 on the
// driver's failures. True when romCopy was read and romImage identified.
bool ReadRom();
// Fills "ROM BIOS Information" from romImage.
void ShowRomInfo();
// The "SAVE ROM BIOS TO FILE" command: writes romCopy as a bare image.
void SaveRomToFile();

}  // namespace tarvik
