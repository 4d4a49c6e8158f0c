#pragma once
// A package: the program's bytes, the header code "QUILLMAR", CR LF, then a BIOS image.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::package {

// The package bytes for a program and an image.
std::vector<uint8_t> PackageBytes(const std::vector<uint8_t>& program,
                                  const std::vector<uint8_t>& image);

// Why bytes read from name cannot be a BIOS image the program takes (empty,
// text, or a size that is no ROM size); empty when they can.
std::string ImageProblem(const std::string& name, const std::vector<uint8_t>& image);

// The most program bytes a package may hold: the program reads at most the ROM
// size (the image's size) plus 2 MiB of its own file, header included.
size_t MaxProgramBytes();

// Reads and checks both files and writes the package to out with its
// executable bits set. False with a message in error on any failure; a refused
// input or a failed write leaves no package.
bool WritePackage(const std::string& programPath, const std::string& imagePath,
                  const std::string& outPath, std::string& error);

// The tool: "PROGRAM IMAGE OUT". Writes what went wrong to err and returns the
// exit status (0 written, 1 refused or failed, 2 wrong arguments).
int RunPackageTool(const std::vector<std::string>& args, std::string& err);

}  // namespace tarvik::package
