#include "os/FileNameCase.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "base/TextCase.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool EntryExists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The name of the entry of dir that equals name ignoring case, if any.
std::optional<std::string> MatchInDirectory(const std::string& dir, const std::string& name) {
    std::error_code error;
    fs::directory_iterator it(dir.empty() ? "." : dir, error);
    std::optional<std::string> best;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (base::EqualIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = candidate;
    }
    return best;
}

}  // namespace

std::string FindNameIgnoringCase(const std::string& path) {
    if (path.empty() || EntryExists(path)) return path;
    // Walk the components from the start; each one that does not exist as
    // written is looked up ignoring case in the directory found so far.
    std::string found = path.front() == '/' ? "/" : "";
    size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string name = path.substr(start, slash - start);
        if (!name.empty()) {
            std::string joined =
                found.empty() || found.back() == '/' ? found + name : found + "/" + name;
            if (!EntryExists(joined) && name != "." && name != "..") {
                std::optional<std::string> match = MatchInDirectory(found, name);
                if (!match) return path;
                joined =
                    found.empty() || found.back() == '/' ? found + *match : found + "/" + *match;
            }
            found = joined;
        }
        start = slash + 1;
    }
    return found.empty() ? path : found;
}

bool NameTakenIgnoringCase(const std::string& path) {
    return EntryExists(FindNameIgnoringCase(path));
}

}  // namespace platform
