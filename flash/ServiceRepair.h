#pragma once
// Mending a driver service entry that a start killed halfway through its
// installation left behind.

#include <string>

namespace tarvik {

enum class ServiceMend { NotHalfMade, Repaired, Removed };

// Looks at the service entry name. One whose image path is still the bare
// driverFile it was created with (its creator died before removing it) gets
// that value removed and is started: Repaired. One that lacks its type, start
// or error-control value is deleted: Removed, to be created anew. Any other
// entry is left alone: NotHalfMade.
ServiceMend MendHalfMadeService(const std::string& name, const std::string& driverFile);

}  // namespace tarvik
