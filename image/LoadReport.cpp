/*
 * Builds the status lines and box causes the load shows about a file: its name and size, full
 * paths for files it could not read, and one line for each reason the image misfits the ROM. Long
 * names are cut from the front so that a line fits a list line.
 */
#include "image/LoadReport.h"

#include "core/GeneralPage.h"
#include "image/ImageScan.h"
#include "os/Files.h"

namespace tarvik {

namespace {

constexpr std::string_view kFileLabel = "File: ";
constexpr std::string_view kMisfitLabel = "Not a BIOS image: ";
constexpr std::string_view kElision = "...";

// label, name and rest as one list line; a name too long for it keeps its end.
std::string LabelAndTail(std::string_view label, std::string_view name, std::string_view rest) {
    // room is what is left for the name: if kListLineChars is 60, "File: " takes 6 and ", 1024
    // bytes" takes 12, so room is 42 and a 50-character name becomes "..." plus its last 39
    // characters.
    const size_t room = kListLineChars - label.size() - rest.size();
    std::string line(label);
    if (name.size() > room) {
        line += kElision;
        name = name.substr(name.size() - (room - kElision.size()));
    }
    line += name;
    line += rest;
    return line;
}

}  // namespace

std::string LoadedFileLine(std::string_view fileName, size_t bytesRead, bool cut) {
    const std::string size = (cut ? ", over " : ", ") + std::to_string(bytesRead) + " bytes";
    return LabelAndTail(kFileLabel, fileName, size);
}

std::string FullFilePath(const std::string& fileName) {
    // Only a leading '/' counts as absolute; any other name, the empty one included, is joined to
    // the current directory.
    return !fileName.empty() && fileName[0] == '/'
               ? fileName
               : platform::JoinPath(platform::CurrentDirectory(), fileName);
}

std::string UnreadFileLine(const std::string& fileName) {
    return LabelAndTail(kFileLabel, FullFilePath(fileName), "");
}

std::string UnopenedImageCause(const std::string& fileName) {
    return "Looked for " + FullFilePath(fileName) +
           ": no such file, or it may not be read. Check the name, or choose the file with "
           "Browse.....";
}

std::string MissingSignatureCause(const std::string& signatureFile) {
    return "Looked for the signature " + FullFilePath(signatureFile) +
           ": not there. Put the signature file published with the image beside it, then load "
           "the image again.";
}

std::vector<std::string> ImageMisfitLines(const BiosImageInfo& image, uint32_t romSize) {
    std::vector<std::string> lines;
    // The three checks are independent, so an image can get up to three lines.
    if (romSize != 0 && image.length != romSize) {
        lines.push_back(std::string(kMisfitLabel) + std::to_string(image.length) +
                        " bytes, the ROM " + std::to_string(romSize));
    }
    if (!HasFSegmentTag(image)) lines.push_back(std::string(kMisfitLabel) + "no F segment");
    if (!image.releaseDateIsDate) {
        lines.push_back(std::string(kMisfitLabel) + "release date is no date");
    }
    return lines;
}

}  // namespace tarvik
