#pragma once
// The "Program Status" lines the load adds about what it read: the file's name
// and size, and why the image in it cannot be a BIOS image for this notebook.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/BiosImageInfo.h"

namespace tarvik {

// "File: NAME, N bytes"; with cut, the file was longer than the N bytes read.
// A name too long for a list line keeps its end.
std::string LoadedFileLine(std::string_view fileName, size_t bytesRead, bool cut);

// "File: PATH" for a file that could not be read: a relative name is shown
// with the current directory in front.
std::string UnreadFileLine(const std::string& fileName);

// A relative name with the current directory in front.
std::string FullFilePath(const std::string& fileName);

// Why a file to load could not be opened and what to do: where it was looked
// for. The same for the signature that must lie beside an image.
std::string UnopenedImageCause(const std::string& fileName);
std::string MissingSignatureCause(const std::string& signatureFile);

// One line for each reason the image cannot be a BIOS image for a ROM of
// romSize bytes: its size (unless romSize is 0, a ROM that reported none), no
// F segment, a release date that is no date. None when it can be one.
std::vector<std::string> ImageMisfitLines(const BiosImageInfo& image, uint32_t romSize);

}  // namespace tarvik
