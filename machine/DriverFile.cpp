/*
 * Builds and checks the header that marks a driver file as genuine: a magic line, the driver's
 * name line and a version line, followed by one fixed line of body text.
 */
#include "machine/DriverFile.h"

#include <string_view>

#include "base/Files.h"
#include "base/TextCase.h"

namespace machine {

namespace {

constexpr std::string_view kMagic = "TARVIK-DRIVER\n";
constexpr std::string_view kVersionLine = "version 1.0\n";
constexpr size_t kHeaderLimit = 256;

}  // namespace

std::vector<uint8_t> DriverFileContent(const std::string& name) {
    std::string text(kMagic);
    text += name + "\n";
    text += kVersionLine;
    text += "Simulated flash driver of the Tarvik notebook.\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool IsGenuineDriverFile(const std::string& path, const std::string& name) {
    std::vector<uint8_t> bytes;
    // Only the first kHeaderLimit bytes are read, so the whole header must fit in them; the body
    // is never checked.
    if (!base::ReadFilePrefix(path, kHeaderLimit, bytes)) return false;
    std::string_view header(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (header.substr(0, kMagic.size()) != kMagic) return false;
    header.remove_prefix(kMagic.size());
    size_t end = header.find('\n');
    // The name line must end in a newline inside the bytes read and must match name ignoring case.
    if (end == std::string_view::npos || !base::EqualIgnoringCase(header.substr(0, end), name)) {
        return false;
    }
    header.remove_prefix(end + 1);
    // The version line must match exactly, newline included.
    return header.substr(0, kVersionLine.size()) == kVersionLine;
}

}  // namespace machine
