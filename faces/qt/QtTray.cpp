/*
 * Shows one notification-area icon at a time and turns its clicks into the owner window's callback
 * message. add first removes any earlier icon and cuts the tip to kTrayTipChars. It then shows
 * either a QSystemTrayIcon, whose activations TrayMessagesOfActivation maps to mouse messages, or
 * a TrayStandIn window that posts the messages from its own mouse events. Both paths end in post,
 * which reads the stored icon and window handle, so clicks stop reaching the owner once remove has
 * cleared them.
 */
#include "faces/qt/QtTray.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <functional>

#include "faces/qt/QtImages.h"
#include "window/MessageQueue.h"
#include "window/Window.h"

namespace platform {

namespace {

// Defined here for the middle-click activation, which maps to this single message with no matching
// press.
constexpr uint32_t WM_MBUTTONUP = 0x0208;

// The stand-in: the icon and its tip in a small window; double-click and the
// right button as on the icon itself.
class TrayStandIn : public QWidget {
  public:
    // A tool window that stays on top, titled and tipped with the icon's tip and showing the icon
    // beside the tip text.
    TrayStandIn(const TrayIconData& icon, std::function<void(uint32_t)> post)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), post_(std::move(post)) {
        setWindowTitle(QString::fromStdString(icon.tip));
        setWindowIcon(IconOf(icon.iconResource));
        setToolTip(QString::fromStdString(icon.tip));
        auto* layout = new QHBoxLayout(this);
        auto* picture = new QLabel(this);
        picture->setPixmap(IconPixmap(icon.iconResource));
        layout->addWidget(picture);
        layout->addWidget(new QLabel(QString::fromStdString(icon.tip), this));
        // The size must be final before moving, so that width() and height() put the window inside
        // the bottom-right corner of the primary screen's available area.
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            move(area.right() - width(), area.bottom() - height());
        }
    }

  protected:
    // One message per press and per release of the left or right button; other buttons post
    // nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) post_(kWM_RBUTTONDOWN);
        if (event->button() == Qt::LeftButton) post_(kWM_LBUTTONDOWN);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) post_(kWM_RBUTTONUP);
        if (event->button() == Qt::LeftButton) post_(kWM_LBUTTONUP);
    }
    // Qt delivers this in place of the second press, so the release after it still posts
    // kWM_LBUTTONUP.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) post_(kWM_LBUTTONDBLCLK);
    }
    void closeEvent(QCloseEvent* event) override {
        // The icon goes only when the program deletes it.
        event->ignore();
    }

  private:
    // The callback QtTray gives, which forwards to QtTray::post.
    std::function<void(uint32_t)> post_;
};

}  // namespace

// A system icon reports a whole click, so Context and Trigger each become a down and up pair.
// Unknown reasons give an empty list, and nothing is posted.
std::vector<uint32_t> TrayMessagesOfActivation(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            return {kWM_LBUTTONDBLCLK};
        case QSystemTrayIcon::Context:
            return {kWM_RBUTTONDOWN, kWM_RBUTTONUP};
        case QSystemTrayIcon::Trigger:
            return {kWM_LBUTTONDOWN, kWM_LBUTTONUP};
        case QSystemTrayIcon::MiddleClick:
            return {WM_MBUTTONUP};
        default:
            return {};
    }
}

QtTray::QtTray() = default;

// standIn_ has no Qt parent, so it is deleted here; the QPointer is already null if a deleteLater
// from remove has run.
QtTray::~QtTray() { delete standIn_.data(); }

bool QtTray::systemTrayAvailable() const {
    return systemTrayAllowed_ && QSystemTrayIcon::isSystemTrayAvailable();
}

// Without an icon nothing is posted. The icon id goes as the first parameter and the mouse message
// as the second, to the handle saved in add.
void QtTray::post(uint32_t mouseMessage) const {
    if (!icon_) return;
    PostWindowMessage(window_, icon_->callbackMessage, icon_->id,
                      static_cast<LPARAM>(mouseMessage));
}

// The earlier icon is removed with its own data, so that remove always matches. Only the handle of
// the owner is kept, not the pointer. Returns true in every case.
bool QtTray::add(const TrayIconData& data) {
    if (icon_) remove(*icon_);
    TrayIconData icon = data;
    if (icon.tip.size() > kTrayTipChars) icon.tip.resize(kTrayTipChars);
    icon_ = icon;
    window_ = icon.window ? icon.window->handle() : 0;
    if (systemTrayAvailable()) {
        systemIcon_ = std::make_unique<QSystemTrayIcon>(IconOf(icon.iconResource));
        systemIcon_->setToolTip(QString::fromStdString(icon.tip));
        // The lambda captures this; systemIcon_ is owned by the tray and reset in remove and on
        // destruction, which ends the connection with it.
        QObject::connect(systemIcon_.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             for (uint32_t message : TrayMessagesOfActivation(reason))
                                 post(message);
                         });
        systemIcon_->show();
    } else {
        standIn_ = new TrayStandIn(icon, [this](uint32_t message) { post(message); });
        standIn_->show();
    }
    return true;
}

bool QtTray::remove(const TrayIconData& data) {
    if (!icon_ || icon_->id != data.id || icon_->window != data.window) return false;
    icon_.reset();
    window_ = 0;
    systemIcon_.reset();
    if (standIn_) {
        standIn_->hide();
        standIn_->deleteLater();
    }
    return true;
}

}  // namespace platform
