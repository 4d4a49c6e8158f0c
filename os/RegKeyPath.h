#pragma once
// Registry key paths as both registries read them.

#include <string>
#include <string_view>

namespace platform {

// The key path without empty names: "A\\\\B\\" is "A\\B", "\\" is "".
std::string CleanKeyPath(std::string_view path);

}  // namespace platform
