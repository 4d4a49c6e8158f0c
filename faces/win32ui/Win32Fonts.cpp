/*
 * Makes GDI fonts for the dialog templates and measures their base units the way the dialog
 * manager does. DialogFont keeps one HFONT per name and point size for the life of the process,
 * and the stock GUI font stands in for an empty name. FontOf walks up from a window to the nearest
 * dialog with a template and uses that template's font. MeasureTemplateFonts, which the desktop's
 * constructor calls, enters each template font's units in the model's table, so later layouts
 * convert dialog units with them.
 */
#include "faces/win32ui/Win32Fonts.h"

#include <map>
#include <string>
#include <utility>

#include "base/TextCase.h"
#include "faces/win32ui/Win32Text.h"
#include "window/Dialog.h"
#include "window/Resources.h"

namespace platform {

HFONT DialogFont(std::string_view name, int pointSize) {
    // A cache with no release: equal name and size requests share one HFONT, and the fonts live
    // until the process ends.
    static std::map<std::pair<std::string, int>, HFONT> made;
    std::pair<std::string, int> key{std::string(name), pointSize};
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    HFONT font = nullptr;
    // An empty name or a non-positive size gets the stock GUI font, cached under its own key.
    if (name.empty() || pointSize <= 0) {
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    } else {
        HDC screen = GetDC(nullptr);
        // The negative height asks for the character height rather than the cell height. At 96 dpi
        // an 8-point font gives -MulDiv(8, 96, 72) = -11.
        int height = -MulDiv(pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        // The system font of dialogs is bold.
        int weight = base::EqualIgnoringCase(name, "System") ? FW_BOLD : FW_NORMAL;
        font = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, Wide(name).c_str());
    }
    made.emplace(std::move(key), font);
    return font;
}

HFONT FontOf(const Window& window) {
    // Starts at the window itself. The first dialog up the chain that has a template wins, so a
    // page with its own template uses its own font.
    for (const Window* w = &window; w; w = w->parent()) {
        auto* dialog = dynamic_cast<const Dialog*>(w);
        const DialogTemplate* t = dialog ? dialog->dialogTemplate() : nullptr;
        if (t) return DialogFont(t->fontName, t->fontSize);
    }
    return DialogFont("", 0);
}

BaseUnits MeasureBaseUnits(HFONT font) {
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    BaseUnits units;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE extent{};
    TEXTMETRICW metrics{};
    if (GetTextExtentPoint32W(screen, kLetters, 52, &extent) && GetTextMetricsW(screen, &metrics)) {
        // The average width over 52 letters, rounded. An extent of 338 gives 338 / 26 = 13, then
        // (13 + 1) / 2 = 7, the same as 6.5 rounded up.
        units.charWidth = static_cast<int>((extent.cx / 26 + 1) / 2);
        // If either measuring call fails, the units stay as default-constructed.
        units.charHeight = static_cast<int>(metrics.tmHeight);
    }
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return units;
}

void MeasureTemplateFonts() {
    for (const auto& [id, t] : Resources().dialogs) {
        (void)id;
        // Templates without a font are skipped and keep the model's default units.
        if (t.fontName.empty()) continue;
        SetBaseUnitsForFont(t.fontName, t.fontSize,
                            MeasureBaseUnits(DialogFont(t.fontName, t.fontSize)));
    }
}

}  // namespace platform
