/*
 * Names the temporary files written beside a target and removes those left stale. A pattern is the
 * target's directory, ".tvk", an 8-digit hash of the target's name, "-" and six characters for
 * mkstemp to fill. Because of the hash, the length of the name does not depend on the target name.
 * Cleanup matches that form, or the form "<name>.tmp-" plus six characters, and passes each match
 * to RemoveTemporaryIfStale.
 */
#include "base/TempFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".tvk";
constexpr std::string_view kLegacyInfix = ".tmp-";
constexpr size_t kHashDigits = 8;
constexpr size_t kRandomChars = 6;  // mkstemp's XXXXXX

std::string DirectoryOf(const std::string& path) {
    // Only '/' separates: "file" gives ".", "/file" gives "/", and "a/b/c" gives "a/b".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FNV-1a of the name, as 8 hex digits.
std::string NameHash(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    char digits[kHashDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

// ".tvk<hash>-" for a target name.
std::string ShortPrefix(const std::string& name) {
    return std::string(kPrefix) + NameHash(name) + "-";
}

bool IsShortTemporaryName(const std::string& name) {
    // The length is 4 + 8 + 1 + 6 = 19, with '-' at index 12; the hash characters themselves are
    // not checked as hex.
    return name.size() == kPrefix.size() + kHashDigits + 1 + kRandomChars &&
           name.compare(0, kPrefix.size(), kPrefix) == 0 &&
           name[kPrefix.size() + kHashDigits] == '-';
}

bool IsLegacyTemporaryName(const std::string& name) {
    // The name must be longer than ".tmp-" plus six characters, so a target name of at least one
    // character comes before the infix.
    return name.size() > kLegacyInfix.size() + kRandomChars &&
           name.compare(name.size() - kRandomChars - kLegacyInfix.size(), kLegacyInfix.size(),
                        kLegacyInfix) == 0;
}

}  // namespace

std::string TemporaryPattern(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    // "/x" gives "/.tvk<hash>-XXXXXX" with no doubled slash, and a bare "x" gives
    // "./.tvk<hash>-XXXXXX".
    return (dir == "/" ? "/" : dir + "/") + ShortPrefix(NameOf(target)) + "XXXXXX";
}

void RemoveStaleTemporariesOf(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    const std::string name = NameOf(target);
    const std::string shortPrefix = ShortPrefix(name);
    const std::string legacyPrefix = name + std::string(kLegacyInfix);
    std::error_code error;
    // An error opening or stepping through the directory ends the scan silently, so cleanup never
    // fails its caller.
    for (fs::directory_iterator it(dir, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        // Matches only this target's hash or its own legacy name. A different target whose name
        // hashes the same would also match, and RemoveTemporaryIfStale decides what happens to it.
        const bool ours = (IsShortTemporaryName(entry) && entry.rfind(shortPrefix, 0) == 0) ||
                          (entry.size() == legacyPrefix.size() + kRandomChars &&
                           entry.rfind(legacyPrefix, 0) == 0);
        if (ours) RemoveTemporaryIfStale(it->path().string());
    }
}

void RemoveStaleTemporariesIn(const std::string& dir) {
    std::error_code error;
    for (fs::directory_iterator it(dir, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        // Unlike the per-target scan, this one takes temporaries of any target in the directory.
        if (IsShortTemporaryName(entry) || IsLegacyTemporaryName(entry)) {
            RemoveTemporaryIfStale(it->path().string());
        }
    }
}

}  // namespace base
