#pragma once
// The usage text shown for "/?" and by the main window's Help button.

#include <string_view>

namespace tarvik {

// Nineteen lines, each ended by a line feed.
std::string_view UsageText();

}  // namespace tarvik
