#pragma once
// Core's boxes without an owner, shown by the window system. main() and the
// test machine install it with SetOwnerlessBoxes.

#include <string_view>

namespace tarvik {

// A message box with no owner; the kinds and answers are core/BoxKinds.h's.
// The note is shown beside the text (empty: none).
int ShowOwnerlessBox(std::string_view text, const char* caption, unsigned type,
                     std::string_view note);

}  // namespace tarvik
