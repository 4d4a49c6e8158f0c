#pragma once
// The "Program Status" lines that come before "Find New BIOS": the BIOS in
// the ROM, the one offered, and where the offered image came from.

#include <string>
#include <string_view>
#include <vector>

#include "core/BiosImageInfo.h"

namespace tarvik {

// "Current BIOS : V3.1, 03/15/01", "Offered BIOS : V3.3, 07/09/01",
// "From : <url>", each a list line.
std::vector<std::string> OfferLines(const BiosImageInfo& rom, const BiosImageInfo& offered,
                                    std::string_view url);

}  // namespace tarvik
