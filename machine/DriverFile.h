#pragma once
// Driver files of this project ("flash.sys", "TKVXD.VXD"): a text header
// "TARVIK-DRIVER\n", the driver's file name, a version line, then the body.
// The simulated system loads a driver only from such a file.

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

inline constexpr char kVxdDriverName[] = "TKVXD.VXD";

// The bytes of the genuine driver file called name.
std::vector<uint8_t> DriverFileContent(const std::string& name);

// Whether the file at path is the genuine driver file called name (names
// compared ignoring case). False for a missing, unreadable or foreign file.
bool IsGenuineDriverFile(const std::string& path, const std::string& name);

}  // namespace machine
