#pragma once
// Names for screen readers of controls that carry no label of their own.

#include <string>

namespace platform {

class Window;

// The caption of the group box around the control (as written, with its
// '&' markers); empty when no group box frames it.
std::string GroupCaptionOf(const Window& control);

// A list box by the caption of its group box, an icon or picture by the
// description the resources give its image (the string with the image's
// resource id); else the control's text.
std::string AccessibleNameOf(const Window& control);

}  // namespace platform
