/*
 * Converts dialog units to pixels and finds the base units of template fonts. Widths and x values
 * scale by charWidth/4, and heights and y values by charHeight/8, with halves rounded away from
 * zero. Font names match regardless of case, and an unknown or empty name falls back to 6 by 13.
 * SetBaseUnitsForFont registers units for a font and size, and later lookups return them.
 */
#include <gtest/gtest.h>

#include "window/DialogUnits.h"

namespace platform {
namespace {

struct FontCase {
    const char* font;
    int size;
    BaseUnits units;
};

TEST(DialogUnits, BaseUnitsOfTheTemplateFonts) {
    const FontCase cases[] = {
        {"MS Sans Serif", 8, {6, 13}}, {"ms sans serif", 8, {6, 13}}, {"System", 10, {8, 16}},
        {"Arial", 10, {7, 16}},        {"Unknown Font", 9, {6, 13}},  {"", 0, {6, 13}},
    };
    for (const FontCase& c : cases) {
        BaseUnits u = BaseUnitsForFont(c.font, c.size);
        EXPECT_EQ(u.charWidth, c.units.charWidth) << c.font;
        EXPECT_EQ(u.charHeight, c.units.charHeight) << c.font;
    }
}

struct ConversionCase {
    Rect dialogUnits;
    BaseUnits units;
    Rect pixels;
};

TEST(DialogUnits, RectanglesToPixels) {
    const ConversionCase cases[] = {
        // The main window, in "MS Sans Serif" 8: 382 x 266 units.
        {{0, 0, 382, 266}, {6, 13}, {0, 0, 573, 432}},
        // Half pixels round away from zero: 341 * 6 / 4 = 511.5.
        {{0, 0, 341, 237}, {6, 13}, {0, 0, 512, 385}},
        // "Edit File Name" edit field in "System" 10.
        {{7, 19, 171, 14}, {8, 16}, {14, 38, 342, 28}},
        // "Program Successfully" in "Arial" 10: 186 * 7 / 4 = 325.5.
        {{15, 7, 186, 80}, {7, 16}, {26, 14, 326, 160}},
        {{-4, -8, 0, 1}, {6, 13}, {-6, -13, 0, 2}},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(DialogRectToPixels(c.dialogUnits, c.units), c.pixels)
            << c.dialogUnits.x << "," << c.dialogUnits.y << " " << c.dialogUnits.cx << "x"
            << c.dialogUnits.cy;
    }
}

TEST(DialogUnits, RendererMayRefineAFont) {
    SetBaseUnitsForFont("Refined Test Font", 12, {9, 20});
    BaseUnits u = BaseUnitsForFont("Refined Test Font", 12);
    EXPECT_EQ(u.charWidth, 9);
    EXPECT_EQ(u.charHeight, 20);
    // With a width of 9, 4 units are 4*9/4 = 9 pixels, and with a height of 20, 8 units are 8*20/8
    // = 20 pixels.
    EXPECT_EQ(DialogXToPixels(4, u), 9);
    EXPECT_EQ(DialogYToPixels(8, u), 20);
}

}  // namespace
}  // namespace platform
