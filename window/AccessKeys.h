#pragma once
// Access keys (Alt and a letter) of the buttons and check boxes of a top-level
// window. Each gets a letter of its label that no other button or check box of
// the same window uses, the first letter of a word where one is free; a label
// that marks its own letter with '&' keeps it. Renderers show the letter
// underlined; the model's texts stay as they are.

#include <string>

namespace platform {

class Window;

// The control's label with '&' before its access letter, or the label as it
// is when it marks one itself or no letter is free.
std::string LabelWithAccessKey(const Window& control);

// The enabled, visible button or check box of the top-level window whose
// access key is the letter (any case); null when none is.
Window* ControlWithAccessKey(Window& topLevel, char letter);

}  // namespace platform
