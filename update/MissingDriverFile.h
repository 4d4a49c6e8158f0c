#pragma once
// What follows "Device Driver Open Fail !" when the driver's file is missing.

#include <string>

namespace tarvik {

class GeneralPage;

// "Driver file not found: <name>" when the route's driver file is found
// nowhere the route loads it from; empty when the file is there.
std::string MissingDriverFileLine();

// Appends that line to "Program Status" when there is one.
void NameMissingDriverFile(GeneralPage& page);

}  // namespace tarvik
