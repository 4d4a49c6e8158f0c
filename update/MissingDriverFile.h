#pragma once
// "Device Driver Open Fail !" and what the user learns with it.

#include <string>

namespace tarvik {

class GeneralPage;

// "Driver file not found: <name>" when the route's driver file is found
// nowhere the route loads it from; empty when the file is there.
std::string MissingDriverFileLine();

// Why the driver did not open and what to do: the missing file and the folder
// it was looked for in, or a driver that is there and does not answer.
std::string DriverOpenCause();

// "Device Driver Open Fail !" with its cause.
void ShowDriverOpenFailure(GeneralPage& page);

}  // namespace tarvik
