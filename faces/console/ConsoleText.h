#pragma once
// Small text helpers of the console renderer.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A label as the user types it: the '&' mnemonic markers removed ("&&" stays "&").
std::string PlainLabel(std::string_view label);
// True when the typed answer names the label (blanks at either end and case ignored).
bool AnswerMatches(std::string_view answer, std::string_view label);

}  // namespace platform
