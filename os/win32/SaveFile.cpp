#include "os/SaveFile.h"

#include <windows.h>

#include "base/Files.h"
#include "base/TempFiles.h"
#include "os/FileNameCase.h"

namespace platform {

// Windows: a missing file or an ordinary file is written through a temporary
// and moved over it (MoveFileEx replaces it). A read-only file, a directory or
// anything that is no file on disk is refused with NotCreated.
FileWriteResult SaveFileReporting(const std::string& name, const uint8_t* data, size_t size) {
    if (name.empty() || (size > 0 && !data)) return FileWriteResult::NotCreated;
    const std::string target = FindNameIgnoringCase(name);
    base::RemoveStaleTemporariesOf(target);
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return FileWriteResult::NotCreated;
        }
        return WriteFileAtomicallyReporting(target, data, size);
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) {
        return FileWriteResult::NotCreated;
    }
    return WriteFileAtomicallyReporting(target, data, size);
}

}  // namespace platform
