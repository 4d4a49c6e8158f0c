#pragma once
// The open-file dialog's rule for the name the user chose, shared by every
// desktop: a file that exists is taken; a missing file is refused where it
// must exist, and with kOFN_CREATEPROMPT the user is asked whether to create it
// (nothing is created: the name is handed back). A folder that does not exist
// is refused where the path must exist.

#include <string>

#include "window/Desktop.h"

namespace platform {

enum class OpenFileCheck { Take, AskToCreate, FileNotFound, PathNotFound };

OpenFileCheck CheckOpenFileName(const OpenFileRequest& request, const std::string& path);

// The question for a missing file (Yes takes the name), and the refusals.
std::string CreateFileQuestion(const std::string& path);
std::string FileNotFoundText(const std::string& path);
std::string PathNotFoundText(const std::string& path);

// Asks, in a message box owned by the request's owner, whether to create the
// missing file; true on Yes.
bool AskToCreateFile(const OpenFileRequest& request, const std::string& path);

}  // namespace platform
