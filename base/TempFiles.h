#pragma once
// Temporary files written beside a target and renamed over it. Each one is
// locked by its writer for as long as it exists under its temporary name, so a
// temporary whose lock is free was left by a writer that died.

#include <string>

namespace base {

// The mkstemp pattern of a temporary for target: a short name in the target's
// directory (".tvk" + 8 hex digits of the target's name + "-XXXXXX"), so that a
// target name near the system's limit still has a temporary.
std::string TemporaryPattern(const std::string& target);

// Removes the stale temporaries of target (also the older "<target>.tmp-XXXXXX"
// form). Temporaries that a living writer holds stay.
void RemoveStaleTemporariesOf(const std::string& target);
// Removes every stale temporary directly inside dir.
void RemoveStaleTemporariesIn(const std::string& dir);

// Removes the temporary at path when its writer is gone (the OS backend's
// part: whether a living writer still holds it).
void RemoveTemporaryIfStale(const std::string& path);

}  // namespace base
