#pragma once
// Comparing names as the system does: ASCII letters ignoring case.

#include <string>
#include <string_view>

namespace base {

bool EqualIgnoringCase(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view text);
// The text without blanks (space, tab, CR, LF) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace base
