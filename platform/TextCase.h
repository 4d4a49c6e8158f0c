#pragma once
// Case-insensitive text helpers (base/TextCase.h).

#include "base/TextCase.h"

namespace platform {

using base::EqualIgnoringCase;
using base::LowerCase;
using base::TrimBlanks;

}  // namespace platform
