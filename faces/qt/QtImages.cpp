/*
 * Decodes the program's icon and bitmap resources into Qt pixmaps and icons, which are null when a
 * resource is empty or does not decode.
 */
#include "faces/qt/QtImages.h"

#include <QByteArray>
#include <span>

#include "window/Resources.h"

namespace platform {

namespace {

QPixmap decode(std::span<const uint8_t> bytes, const char* format) {
    QPixmap pixmap;
    if (bytes.empty()) return pixmap;
    // Wraps the resource bytes without copying them; loadFromData decodes them into the pixmap
    // before the function returns.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    pixmap.loadFromData(data, format);
    return pixmap;
}

}  // namespace

QIcon IconOf(int resourceId) {
    QPixmap pixmap = decode(LoadIconData(resourceId), "ICO");
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QIcon ProgramIcon() {
    const auto& icons = Resources().icons;
    // Uses the id of the icons table's first entry.
    return icons.empty() ? QIcon() : IconOf(icons.begin()->first);
}

QPixmap IconPixmap(int resourceId) {
    QIcon icon = IconOf(resourceId);
    // Renders the icon as a kIconPixels-square pixmap.
    return icon.isNull() ? QPixmap() : icon.pixmap(kIconPixels, kIconPixels);
}

QPixmap BitmapPixmap(int resourceId) { return decode(LoadBitmapData(resourceId), "BMP"); }

}  // namespace platform
