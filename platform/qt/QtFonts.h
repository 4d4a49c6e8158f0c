#pragma once
// The fonts that stand in for a dialog template's fonts. Layout always uses the
// window model's base units (its font table), so that what the model computes
// (characters that fit an edit field, lines of a list) matches the screen; the
// substituted font is the largest size of DejaVu Sans whose measured average
// character width and height fit within those base units.

#include <QFont>
#include <string_view>

#include "platform/window/DialogUnits.h"

namespace platform {

QFont FittedFont(std::string_view fontName, int pointSize, BaseUnits units);

// Average character width as dialog units count it: the width of the 52 letters,
// divided by 26, plus one, halved.
int AverageCharWidth(const QFont& font);

}  // namespace platform
