/*
 * Turns a chosen open-file name and the request's flags into an OpenFileCheck from what the
 * filesystem holds, builds the texts for the create question and the refusals, and asks the create
 * question in a Yes/No message box.
 */
#include "window/OpenFileName.h"

#include <filesystem>
#include <system_error>

#include "window/MessageBox.h"

namespace platform {

namespace {

constexpr char kOpenCaption[] = "Open";

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// A bare file name has an empty parent and counts as being in an existing folder. Filesystem
// errors count as not existing, since the error_code overloads do not throw.
bool FolderExists(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return true;
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

OpenFileCheck CheckOpenFileName(const OpenFileRequest& request, const std::string& path) {
    if (IsFile(path)) return OpenFileCheck::Take;
    std::error_code error;
    // A name that is a folder is refused as not found, whatever the flags.
    if (std::filesystem::is_directory(path, error)) return OpenFileCheck::FileNotFound;
    // Example: "a/b.txt" is missing while "a" exists. With kOFN_CREATEPROMPT this gives
    // AskToCreate; with only kOFN_FILEMUSTEXIST it gives FileNotFound; with neither flag the name
    // is taken.
    if ((request.flags & (kOFN_PATHMUSTEXIST | kOFN_FILEMUSTEXIST | kOFN_CREATEPROMPT)) &&
        !FolderExists(path))
        return OpenFileCheck::PathNotFound;
    if (request.flags & kOFN_CREATEPROMPT) return OpenFileCheck::AskToCreate;
    if (request.flags & kOFN_FILEMUSTEXIST) return OpenFileCheck::FileNotFound;
    return OpenFileCheck::Take;
}

std::string CreateFileQuestion(const std::string& path) {
    return path + "\nThis file does not exist.\nDo you want to create it?";
}

std::string FileNotFoundText(const std::string& path) {
    return path + "\nFile not found.\nPlease verify the correct file name was given.";
}

std::string PathNotFoundText(const std::string& path) {
    return path + "\nPath does not exist.\nPlease verify the correct path was given.";
}

bool AskToCreateFile(const OpenFileRequest& request, const std::string& path) {
    return ShowMessageBox(request.owner, CreateFileQuestion(path), kOpenCaption,
                          kMB_YESNO | kMB_ICONEXCLAMATION) == kIDYES;
}

}  // namespace platform
