#pragma once
// A package: the program's bytes, the header code "QUILLMAR", CR LF, then a BIOS image.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::package {

// The package bytes for a program and an image.
std::vector<uint8_t> PackageBytes(const std::vector<uint8_t>& program,
                                  const std::vector<uint8_t>& image);

// Reads both files and writes the package to out with its executable bits set.
// False with a message in error on any failure; a failed write leaves no package.
bool WritePackage(const std::string& programPath, const std::string& imagePath,
                  const std::string& outPath, std::string& error);

}  // namespace tarvik::package
