#pragma once
// The damaged files of the notebook behind the platform, named file by file:
// the notebook's own (asked through base::Notebook) and the registry files the
// platform keeps in its folder.

#include <string>
#include <vector>

#include "base/Notebook.h"

namespace platform {

// Each damaged or unusable file as "<path>: <what is wrong>"; empty when none
// is found.
std::vector<std::string> DamagedNotebookFiles(base::Notebook& notebook, const std::string& dir);

}  // namespace platform
