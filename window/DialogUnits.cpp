/*
 * Keeps a mutex-guarded table of base units by font name and point size, seeded with four entries
 * and extendable at run time, and converts dialog units to pixels with those units, rounding
 * halves away from zero.
 */
#include "window/DialogUnits.h"

#include <mutex>
#include <string>
#include <vector>

#include "base/TextCase.h"

namespace platform {

namespace {

struct FontUnits {
    std::string name;
    int size;
    BaseUnits units;
};

struct FontTable {
    std::mutex mutex;
    // A lookup matches the name ignoring case and the size exactly, so a listed name at an
    // unlisted size does not match.
    std::vector<FontUnits> entries{
        {"MS Sans Serif", 8, {6, 13}},
        {"MS Shell Dlg", 8, {6, 13}},
        {"System", 10, {8, 16}},
        {"Arial", 10, {7, 16}},
    };
};

FontTable& table() {
    static FontTable instance;
    return instance;
}

// value * numerator / denominator, rounded half away from zero.
int scaleRounded(int value, int numerator, int denominator) {
    // The product is widened so a large coordinate times a width cannot overflow int before the
    // division.
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    // Example: 10 x-units at width 6 is 60, plus 2 is 62, /4 = 15; -3 gives -18, minus 2 is -20,
    // /4 = -5, where plain division would give -4.
    long long result =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(result);
}

}  // namespace

BaseUnits BaseUnitsForFont(std::string_view fontName, int pointSize) {
    FontTable& t = table();
    std::lock_guard<std::mutex> guard(t.mutex);
    for (const FontUnits& f : t.entries) {
        if (f.size == pointSize && base::EqualIgnoringCase(f.name, fontName)) return f.units;
    }
    // No match gives a default-constructed BaseUnits, 6 by 13.
    return BaseUnits{};
}

void SetBaseUnitsForFont(std::string_view fontName, int pointSize, BaseUnits units) {
    FontTable& t = table();
    std::lock_guard<std::mutex> guard(t.mutex);
    for (FontUnits& f : t.entries) {
        if (f.size == pointSize && base::EqualIgnoringCase(f.name, fontName)) {
            f.units = units;
            return;
        }
    }
    // An unknown name and size pair is appended, so later lookups find it.
    t.entries.push_back({std::string(fontName), pointSize, units});
}

int DialogXToPixels(int x, BaseUnits units) { return scaleRounded(x, units.charWidth, 4); }

// Example: 10 y-units at height 13 is 130, plus 4 is 134, /8 = 16.
int DialogYToPixels(int y, BaseUnits units) { return scaleRounded(y, units.charHeight, 8); }

Rect DialogRectToPixels(const Rect& r, BaseUnits units) {
    return {DialogXToPixels(r.x, units), DialogYToPixels(r.y, units), DialogXToPixels(r.cx, units),
            DialogYToPixels(r.cy, units)};
}

}  // namespace platform
