#pragma once
// Saving a file the user named, replacing what is there the way an in-place
// write would, but without tearing an ordinary file.

#include <cstdint>
#include <string>

#include "os/Files.h"

namespace platform {

// A missing file, or an ordinary file the user may write with no other name,
// is written through a temporary and renamed over it (a symbolic link is
// followed to its target; the owner and mode are kept). Anything else that an
// in-place write can reach (a device, one name of a hard-linked file, a file
// whose owner cannot be given to a replacement, a file in a folder where no
// temporary can be made) is written in place. A read-only file, a FIFO, a
// socket or a directory is refused with NotCreated. A name that does not exist
// is found ignoring case first; stale temporaries of the target are removed.
FileWriteResult SaveFileReporting(const std::string& path, const uint8_t* data, size_t size);

}  // namespace platform
