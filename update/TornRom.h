#pragma once
// A ROM that an interrupted write may have torn is repaired by programming it
// again, with nothing the user has to know: the programming module comes from
// the new image when the ROM's own is missing or may be torn, and the model ID
// the new image is checked against is the one recorded before the write when
// the ROM can no longer tell its own.

#include <cstdint>
#include <optional>

#include "core/BiosImageInfo.h"
#include "update/FlashWriteRecord.h"

namespace tarvik {

class GeneralPage;

// Whether the ROM's own programming module may be handed to the BIOS: the ROM
// was read, holds one, and no earlier write is recorded as unfinished.
bool RomModuleTrusted(const BiosImageInfo& rom, bool romRead,
                      const std::optional<FlashWriteRecord>& lastWrite);

// Whether the ROM identifies itself: it was read, carries an F segment and a
// model ID.
bool RomIdentifiesItself(const BiosImageInfo& rom, bool romRead);

// The record of the ROM that the image checks compare with. A ROM that
// identifies itself is its own. Otherwise it has no release date, and its
// model ID is the one recorded before the last write, said in "Program
// Status"; without one, when areaMask checks the model, the user is asked
// (default No; an unattended run refuses) and a Yes takes the image's. Nothing
// when the run must end.
std::optional<BiosImageInfo> RomForChecks(GeneralPage& page, const BiosImageInfo& rom, bool romRead,
                                          const BiosImageInfo& image, uint32_t areaMask,
                                          bool unattended,
                                          const std::optional<FlashWriteRecord>& lastWrite);

}  // namespace tarvik
