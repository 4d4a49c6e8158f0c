/*
 * Chooses the Qt font that stands in for a dialog template's font. FittedFont steps the pixel size
 * of one condensed sans family down from the base-unit height until both AverageCharWidth and the
 * font's line height fit the units. It caches each result under a key built from the font name,
 * point size and units.
 */
#include "faces/qt/QtFonts.h"

#include <QFontMetrics>
#include <map>
#include <string>
#include <utility>

#include "base/TextCase.h"

namespace platform {

namespace {

constexpr char kFamily[] = "DejaVu Sans Condensed";
// How much narrower than the base unit the stand-in's average character is.
constexpr int kWidthAllowance = 1;
constexpr int kSmallestPixelSize = 6;

}  // namespace

int AverageCharWidth(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds half up to whole pixels: if the 52 letters advance 364 pixels, then 364/26 = 14, and
    // (14+1)/2 = 7.
    return (letters / 26 + 1) / 2;
}

QFont FittedFont(std::string_view fontName, int pointSize, BaseUnits units) {
    // The system font of dialogs is bold.
    bool bold = base::EqualIgnoringCase(fontName, "System");
    std::string key = std::string(fontName) + "/" + std::to_string(pointSize) + "/" +
                      std::to_string(units.charWidth) + "x" + std::to_string(units.charHeight);
    // A repeat request with the same name, point size and units returns the stored font without
    // measuring again.
    static std::map<std::string, QFont> cache;
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;

    QFont font(QString::fromLatin1(kFamily));
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    // The first size that fits ends the loop; if none fits down to kSmallestPixelSize, the font
    // keeps that smallest size.
    for (int pixels = units.charHeight; pixels >= kSmallestPixelSize; --pixels) {
        font.setPixelSize(pixels);
        QFontMetrics metrics(font);
        if (AverageCharWidth(font) <= units.charWidth - kWidthAllowance &&
            metrics.height() <= units.charHeight)
            break;
    }
    cache.emplace(std::move(key), font);
    return font;
}

}  // namespace platform
