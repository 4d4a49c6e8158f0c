#pragma once
// The real fonts of the dialog templates and the base units they measure, so
// that dialog units turn into pixels as the system's dialog manager turns them.

#include <windows.h>

#include <string_view>

#include "window/DialogUnits.h"

namespace platform {

class Window;

// The font of a template (name and point size), made once and kept.
HFONT DialogFont(std::string_view name, int pointSize);
// The font of the template that lays the window out (a page's own, or its dialog's).
HFONT FontOf(const Window& window);
// The base units the font measures: the average width of the letters and the height.
BaseUnits MeasureBaseUnits(HFONT font);
// Enters the measured base units of every template's font in the model's table;
// windows created afterwards are laid out with them.
void MeasureTemplateFonts();

}  // namespace platform
