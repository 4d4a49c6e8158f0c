#pragma once
// Icons and bitmaps of the program's resources as Qt pixmaps.

#include <QIcon>
#include <QPixmap>

namespace platform {

// The system's icon size, in pixels.
inline constexpr int kIconPixels = 32;

// The icon resource at the system icon size; null when there is none.
QPixmap IconPixmap(int resourceId);
QIcon IconOf(int resourceId);
// The program's icon (its first icon resource), which a window without an
// icon of its own shows; null when the program has none.
QIcon ProgramIcon();
// The bitmap resource; null when there is none or it does not decode.
QPixmap BitmapPixmap(int resourceId);

}  // namespace platform
