#pragma once
// The operating system's name resolver, as the name lookup calls it.

#include <string>
#include <vector>

namespace platform {

// The host's numeric addresses (IPv6 ones without brackets); none when it has none.
std::vector<std::string> SystemResolve(const std::string& host);

// Whether host is written as an IPv4 or IPv6 address (it needs no lookup).
bool IsNumericAddress(const std::string& host);

}  // namespace platform
