#pragma once
// The load command: reads an image file (or the program's own package) into
// imageBuffer, identifies it and lists it under "NEW BIOS Information".

namespace tarvik {

// Allocates imageBuffer on first use, takes the program's own file during the
// automatic run or asks for a file name, reads the file (unless a download
// file is configured), locates and scans the image, and lists it.
void LoadBiosImage();

// Clears "NEW BIOS Information" and adds the four lines of process.newImage:
// version, serial number, release date and checksum.
void ShowNewBiosInfo();

}  // namespace tarvik
