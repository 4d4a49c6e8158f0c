#pragma once
// Tabs in message-box texts: stops every eight characters, as the system's
// boxes expand them. Both desktops lay the columns out from these cells.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kTabStopChars = 8;

// One run of a line between tabs, with the tab stop it starts at (0 for the
// line's start, 1 for the eighth character, ...).
struct TabCell {
    int stop = 0;
    std::string text;
};

// The cells of one line (without its line feed); a line without tabs is one
// cell at stop 0. Characters are counted as UTF-8 code points.
std::vector<TabCell> TabCells(std::string_view line);

// The text with every tab replaced by the blanks that reach the next stop.
std::string ExpandTabs(std::string_view text);

}  // namespace platform
