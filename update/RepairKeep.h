#pragma once
// The data areas a run keeps, and where it takes them from. A run after a
// write that did not end whole takes them from the last good ROM, the backup
// file its write record names, after checking that file against the recorded
// SHA-256; never from the ROM it reads, which may be torn. When no good copy
// is there, the user is told which areas cannot be kept and asked (No is the
// default); an unattended run refuses.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/BiosImageInfo.h"
#include "update/FlashWriteRecord.h"

namespace tarvik {

class GeneralPage;

struct KeptAreas {
    uint32_t bits = 0;  // the areaMask keep bits of the areas carried over
    std::string from;   // the backup file they came from; empty: the ROM as read
};

// Whether the ROM read may hold part of an unfinished write: the write record
// (or, where there is none, the history) says the last write did not end
// whole, or the ROM, read, cannot identify itself.
bool RomMayBeTorn(const std::optional<FlashWriteRecord>& lastWrite, const BiosImageInfo& rom,
                  bool romRead);

// The lower-case hexadecimal SHA-256 of bytes; empty when it cannot be had.
std::string Sha256Hex(const uint8_t* bytes, size_t size);

// Copies the areas areaMask asks for into newImage: from rom when it cannot
// be torn, else from the recorded backup (rom.length bytes). Nothing when the
// run must end.
std::optional<KeptAreas> KeepAreasForRun(GeneralPage& page, BiosImageInfo& newImage,
                                         const BiosImageInfo& rom, bool romRead, uint32_t areaMask,
                                         bool unattended,
                                         const std::optional<FlashWriteRecord>& lastWrite);

// The areaMask keep bits in words ("DMI, password"); "none" for none.
std::string KeptAreaNames(uint32_t keptAreas);

}  // namespace tarvik
