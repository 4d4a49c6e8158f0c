#include "faces/qt/QtScreenGrab.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace platform {

namespace {

// How long a window manager may take to frame and draw a window just shown.
constexpr int kSettleMs = 600;
// Room around the icon that shows the notification area it sits in.
constexpr int kTrayMargin = 8;
constexpr int kTrayLeftRoom = 120;

bool DrawsFrames() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// Lets Qt and the window manager finish showing: runs Qt's event loop for a
// short, fixed time (the frame extents arrive as events too).
void Settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

QPixmap GrabAsShown(QWidget& widget) {
    QWidget* top = widget.window();
    if (!DrawsFrames() || !top->isVisible() || !top->screen()) return widget.grab();
    Settle(kSettleMs);
    QRect frame = top->frameGeometry();
    return top->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

QPixmap GrabTrayArea(const QtTray& tray) {
    if (!tray.shown()) return {};
    if (QWidget* standIn = tray.standIn()) return GrabAsShown(*standIn);
    QSystemTrayIcon* icon = tray.systemIcon();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!icon || !screen) return {};
    Settle(kSettleMs);
    QRect area = icon->geometry().adjusted(-kTrayLeftRoom, -kTrayMargin, kTrayMargin, kTrayMargin);
    area = area.intersected(screen->geometry());
    if (area.isEmpty()) return {};
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

}  // namespace platform
