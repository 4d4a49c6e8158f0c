#pragma once
// Finding a file name as the system the program was written for does: when the
// exact name does not exist, a name that differs only in the case of ASCII
// letters is found instead, directory by directory.

#include <string>

namespace platform {

// The path of an existing entry that matches path ignoring case, or path
// itself when it exists as written or nothing matches. Where several names
// match, the first in byte order is taken.
std::string FindNameIgnoringCase(const std::string& path);

// Whether anything (a file, a folder, a link) stands under path, found as
// FindNameIgnoringCase finds it.
bool NameTakenIgnoringCase(const std::string& path);

}  // namespace platform
