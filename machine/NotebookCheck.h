#pragma once
// What keeps a folder from serving as the simulated notebook, named file by
// file, so that a damaged notebook is reported by its file and not only by a
// driver that fails to open. The notebook's own files only: the platform adds
// the files it keeps there (os/NotebookCheck).

#include <string>
#include <vector>

namespace machine {

// Why dir cannot become a notebook: a folder that exists and holds files but
// no machine.ini is someone else's folder (nothing may be added to it). Empty
// when dir is a notebook, or is missing or empty (it can be made one).
std::string NotANotebookReason(const std::string& dir);

// The damaged or unusable files of the notebook in dir (the folder itself,
// machine.ini, rom.bin), each as "<path>: <what is wrong>"; empty when none is
// found.
std::vector<std::string> DamagedNotebookFiles(const std::string& dir);

// Removes the temporaries that writers which died left in the notebook's
// folders.
void RemoveStaleTemporaries(const std::string& dir);

}  // namespace machine
