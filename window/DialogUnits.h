#pragma once
// Dialog units and pixels. A dialog's base units are the average character
// width and the character height of its font; x pixels = x units * width / 4,
// y pixels = y units * height / 8, rounded to the nearest pixel.

#include <string_view>

namespace platform {

struct BaseUnits {
    int charWidth = 6;
    int charHeight = 13;
};

struct Rect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const Rect&) const = default;
};

// The base units of a font by name (case ignored) and point size; an unknown
// font or size falls back to "MS Sans Serif" 8 (6 x 13).
BaseUnits BaseUnitsForFont(std::string_view fontName, int pointSize);
// Replaces the entry of a font (a renderer may measure real fonts).
void SetBaseUnitsForFont(std::string_view fontName, int pointSize, BaseUnits units);

int DialogXToPixels(int x, BaseUnits units);
int DialogYToPixels(int y, BaseUnits units);
Rect DialogRectToPixels(const Rect& dialogUnits, BaseUnits units);

}  // namespace platform
