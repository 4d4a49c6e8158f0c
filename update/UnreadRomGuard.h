#pragma once
// A ROM whose data could not be read is known only by its size and place: a
// run must neither keep areas from it nor compare the new image with it.

#include <cstdint>

namespace tarvik {

class GeneralPage;

// The reason a run refuses while the ROM data is unread, for the given
// areaMask and release-date option; null when the run may go on (the ROM was
// read, or the run neither keeps nor compares anything of it).
const char* UnreadRomRefusal(int32_t romDataRead, uint32_t areaMask, int32_t verifyReleaseDate);

// Shows the refusal box on the page; true when the run must end.
bool RefuseRunOnUnreadRom(GeneralPage& page, int32_t romDataRead, uint32_t areaMask,
                          int32_t verifyReleaseDate);

}  // namespace tarvik
