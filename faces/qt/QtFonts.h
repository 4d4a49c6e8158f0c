#pragma once
// The fonts that stand in for a dialog template's fonts. Layout always uses the
// window model's base units (its font table), so that what the model computes
// (characters that fit an edit field, lines of a list) matches the screen; the
// substituted font is the largest size of DejaVu Sans Condensed whose measured
// height fits the base units and whose average character width stays one pixel
// below them (the stand-in runs wider in lower case than the faces it replaces,
// so texts would otherwise not fit the controls their templates size for them).

#include <QFont>
#include <string_view>

#include "window/DialogUnits.h"

namespace platform {

QFont FittedFont(std::string_view fontName, int pointSize, BaseUnits units);

// Average character width as dialog units count it: the width of the 52 letters,
// divided by 26, plus one, halved.
int AverageCharWidth(const QFont& font);

}  // namespace platform
