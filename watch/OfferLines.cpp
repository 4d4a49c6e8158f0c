/*
 * Builds the three lines that offer a BIOS: the current ROM's version and date, the offered
 * image's, and the URL it comes from.
 */
#include "watch/OfferLines.h"

#include "core/GeneralPage.h"

namespace tarvik {

namespace {

// Version 1.05 and date 03/15/01 give 1.05, 03/15/01.
std::string VersionAndDate(const BiosImageInfo& image) {
    std::string text(image.version);
    text += ", ";
    text += image.releaseDate;
    return text;
}

}  // namespace

std::vector<std::string> OfferLines(const BiosImageInfo& rom, const BiosImageInfo& offered,
                                    std::string_view url) {
    return {BoundedLine("Current BIOS : ", VersionAndDate(rom)),
            BoundedLine("Offered BIOS : ", VersionAndDate(offered)), BoundedLine("From : ", url)};
}

}  // namespace tarvik
