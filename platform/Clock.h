#pragma once
// The clock every wait, sleep and timer goes through (base/Clock.h); the
// environment installs the current one.

#include "base/Clock.h"

namespace platform {

using base::Clock;
using base::CurrentClock;
using base::kInfiniteWait;
using base::SystemClock;
using base::VirtualClock;

}  // namespace platform
