#pragma once
// A box with its cause and what to do about it: the cause goes to "Program
// Status" in whole lines just before the box, or, where the page has no such
// list, beside the box's text as its note.

#include <string>
#include <string_view>
#include <vector>

#include "core/GeneralPage.h"

namespace tarvik {

// The text as list lines: whole words, at most kListLineChars characters each
// (a word longer than that is cut into pieces).
std::vector<std::string> WrappedListLines(std::string_view text);

// The cause of a box about to show, written to "Program Status" in whole
// lines so that both are seen at once; returns the cause when the page has no
// such list (the box must carry it as its note), else nothing.
std::string_view CauseAsStatus(GeneralPage& page, std::string_view cause);

// A box with its cause and what to do about it (see CauseAsStatus). Returns
// the button.
int ShowBoxWithCause(GeneralPage& page, std::string_view text, const char* caption, unsigned type,
                     std::string_view cause);

}  // namespace tarvik
