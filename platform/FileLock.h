#pragma once
// File locks (base/FileLock.h).

#include "base/FileLock.h"

namespace platform {

using base::FileLock;
using base::OpenLockFile;

}  // namespace platform
