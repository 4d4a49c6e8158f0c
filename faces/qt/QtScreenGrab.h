#pragma once
// Pictures of windows as a person sees them. On a display with a window
// manager the picture is taken from the screen, frame and title bar included;
// offscreen, where nothing draws frames, it is the widget's own rendering.

#include <QPixmap>
#include <QWidget>

#include "faces/qt/QtTray.h"

namespace platform {

// The top-level window of the widget as shown (waits, bounded, until the
// window manager has framed and drawn it).
QPixmap GrabAsShown(QWidget& widget);

// The notification area around the program's icon (the stand-in window where
// there is no notification area); a null pixmap when no icon is shown.
QPixmap GrabTrayArea(const QtTray& tray);

}  // namespace platform
