#include "faces/qt/QtCaptionWidth.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>

namespace platform {

namespace {

// Window managers draw titles in a bold font, often larger than the dialogs'.
constexpr int kTitlePixelSize = 14;
// The window icon, and minimise, maximise, close and one spare button.
constexpr int kTitleBarSquares = 5;
// Padding around the title text and the frame's borders.
constexpr int kTitleMargins = 24;

}  // namespace

int CaptionFittingWidth(const QString& caption) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (QFontInfo(font).pixelSize() < kTitlePixelSize) font.setPixelSize(kTitlePixelSize);
    QFontMetrics metrics(font);
    int square = metrics.height() + metrics.height() / 2;
    return metrics.horizontalAdvance(caption) + kTitleBarSquares * square + kTitleMargins;
}

bool CaptionFittingMessageBox::event(QEvent* event) {
    bool handled = QMessageBox::event(event);
    // The box sizes itself to its text again whenever its layout changes.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange ||
        event->type() == QEvent::WindowTitleChange)
        fitCaption();
    return handled;
}

void CaptionFittingMessageBox::showEvent(QShowEvent* event) {
    reserveCaptionWidth();
    QMessageBox::showEvent(event);
    fitCaption();
}

void CaptionFittingMessageBox::reserveCaptionWidth() {
    // The box sizes itself to its layout's minimum when shown: a text column
    // that wide gives the caption its room before the window is mapped. (A box
    // widened after mapping was seen placed in the screen's corner, its title
    // bar above the screen.)
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label) return;
    grid->activate();
    const int missing = CaptionFittingWidth(windowTitle()) - grid->totalMinimumSize().width();
    if (missing <= 0) return;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    label->setWordWrap(false);  // as the box measures it first
    grid->setColumnMinimumWidth(column, label->minimumSizeHint().width() + missing);
}

void CaptionFittingMessageBox::fitCaption() {
    if (!isVisible()) return;
    int wanted = CaptionFittingWidth(windowTitle());
    if (width() < wanted) setFixedSize(wanted, height());
}

}  // namespace platform
