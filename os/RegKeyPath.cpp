/*
 * Joins the nonempty backslash-separated names with single backslashes, dropping doubled, leading
 * and trailing backslashes; a path of backslashes only becomes empty.
 */
#include "os/RegKeyPath.h"

namespace platform {

std::string CleanKeyPath(std::string_view path) {
    std::string clean;
    while (!path.empty()) {
        const size_t slash = path.find('\\');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty()) {
            if (!clean.empty()) clean += '\\';
            clean += name;
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return clean;
}

}  // namespace platform
