#pragma once
// What a QtDesktop holds (Qt types; for the desktop and its probe only).

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <atomic>
#include <deque>
#include <functional>

#include "faces/qt/QtRenderer.h"
#include "faces/qt/QtTray.h"

namespace platform {

// Ends the desktop's wait when a message was posted. Posted at most once until
// it is handled, however often threads post, so that Qt's queue stays short.
class WakeReceiver : public QObject {
  public:
    static const QEvent::Type kWakeEvent;

    void wake();
    bool event(QEvent* event) override;

    QEventLoop* loop = nullptr;

  private:
    std::atomic<bool> pending_{false};
};

struct QtDesktopState {
    QtDesktopState();

    // Model calls that Qt event handlers leave for the wait to run.
    void defer(std::function<void()> call) { deferred.push_back(std::move(call)); }
    // Runs them; true when there were any.
    bool runDeferred();

    std::deque<std::function<void()>> deferred;
    QtRenderer renderer;
    QtTray tray;
    WakeReceiver waker;
};

}  // namespace platform
