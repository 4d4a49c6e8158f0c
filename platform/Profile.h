#pragma once
// Private-profile ini files, as the program calls them (base/Profile.h).

#include "base/Profile.h"

namespace platform {

using base::ReadIniString;
using base::WriteIniString;

}  // namespace platform
