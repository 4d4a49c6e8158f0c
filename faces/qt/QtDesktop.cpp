/*
 * Implements the desktop on Qt widgets. It creates the process's one QApplication, hands window
 * and list events to a renderer whose calls QtDesktopState defers, and runs message boxes and file
 * dialogs as modal Qt dialogs. waitForInput first runs deferred calls, then spins a local
 * QEventLoop until a deadline timer fires or WakeReceiver quits it; a wake is posted as a Qt
 * event, coalesced by an atomic flag. A message box's answer travels as a property on each of its
 * buttons. Tray icons and notices go to the state's tray object, and showBusy swaps the override
 * cursor.
 */
#include "faces/qt/QtDesktop.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/Clock.h"
#include "faces/qt/QtCaptionWidth.h"
#include "faces/qt/QtDesktopState.h"
#include "faces/qt/QtImages.h"
#include "faces/qt/QtTabbedText.h"
#include "faces/qt/QtWidgets.h"
#include "os/Files.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/OpenFileName.h"

namespace platform {

namespace {

// Name of the property under which each box button carries its result id, read back from the
// clicked button.
constexpr char kResultProperty[] = "tarvikResult";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The one Qt application of the process, made on first use and kept.
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "Tarvik";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    // Closing the last window does not quit the application, which outlives each box and dialog.
    app->setQuitOnLastWindowClosed(false);
}

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    return value && *value;
}

QMessageBox::Icon BoxIcon(unsigned type) {
    // Only the icon bits choose; any other icon value shows no icon.
    switch (type & kMB_ICONMASK) {
        case kMB_ICONHAND:
            return QMessageBox::Critical;
        case kMB_ICONQUESTION:
            return QMessageBox::Question;
        case kMB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case kMB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// A box button's label with the letter the system's boxes underline: Alt and
// that letter press it.
QString MnemonicLabel(const char* label) {
    static const char* const kMarked[] = {"&Yes", "&No", "&Abort", "&Retry", "&Ignore"};
    for (const char* marked : kMarked) {
        // Compares with the label after its '&': "Yes" becomes "&Yes", while a label such as "OK"
        // comes back unmarked.
        if (std::string_view(marked + 1) == label) return QString::fromLatin1(marked);
    }
    return QString::fromLatin1(label);
}

// The file list's columns show their titles and the names whole: the name
// takes the room the others leave, which is as much as their titles need.
void FitFileColumns(QFileDialog& dialog) {
    constexpr int kMinimumWidth = 640;
    // The detail list of the non-native dialog; without it nothing changes.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    // No column gets narrower than four line heights.
    header->setMinimumSectionSize(header->fontMetrics().height() * 4);
    for (int i = 0; i < header->count(); ++i) {
        // Column 0, the name, stretches; the others size to their contents.
        header->setSectionResizeMode(i,
                                     i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    // Widens to at least 640 pixels and never narrows.
    dialog.resize(std::max(dialog.width(), kMinimumWidth), dialog.height());
}

}  // namespace

// --- waking ----------------------------------------------------------------------------

const QEvent::Type WakeReceiver::kWakeEvent =
    static_cast<QEvent::Type>(QEvent::registerEventType());

void WakeReceiver::wake() {
    // Only the first wake since the last handled event posts one, so many wakes queue a single
    // event.
    if (!pending_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

bool WakeReceiver::event(QEvent* event) {
    if (event->type() != kWakeEvent) return QObject::event(event);
    // Cleared before quitting, so a wake arriving after this posts a new event.
    pending_ = false;
    // loop is set only while waitForInput runs; a wake handled outside it does nothing.
    if (loop) loop->quit();
    return true;
}

// The renderer's calls are queued in deferred and run later by runDeferred, not inside the
// renderer's own call.
QtDesktopState::QtDesktopState()
    : renderer([this](std::function<void()> call) { defer(std::move(call)); }) {}

bool QtDesktopState::runDeferred() {
    // The loop rechecks emptiness, so calls queued by a running call run in the same pass; the
    // result tells whether anything ran.
    bool ran = !deferred.empty();
    while (!deferred.empty()) {
        std::function<void()> call = std::move(deferred.front());
        deferred.pop_front();
        call();
    }
    return ran;
}

// --- desktop -----------------------------------------------------------------------------

QtDesktop::QtDesktop() {
    // The application exists before any widget or accessibility setup, and before the state that
    // holds widgets.
    EnsureApplication();
    InstallTopLevelAccessibility();
    state_ = std::make_unique<QtDesktopState>();
}

// Restores the cursor if still busy, so no override cursor stays pushed.
QtDesktop::~QtDesktop() { showBusy(false); }

bool QtDesktop::DisplayAvailable() {
    return EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") ||
           EnvironmentSet("WAYLAND_DISPLAY");
}

void QtDesktop::windowEvent(Window& window, WindowEvent event) {
    state_->renderer.windowEvent(window, event);
}

void QtDesktop::listChanged(Window& control, const ListBox& list, ListBox::Change change,
                            int index) {
    state_->renderer.listChanged(control, list, change, index);
}

void QtDesktop::wake() { state_->waker.wake(); }

bool QtDesktop::waitForInput(const WaitContext& context) {
    // Deferred calls or queued messages count as input already there: no waiting.
    if (state_->runDeferred() || PendingMessageCount() > 0) return true;
    Dialog* modal = context.modal;
    if (modal && !modal->isWindowVisible() && !context.deadlineMs && !state_->tray.shown()) {
        // Nothing on screen could ever end this dialog.
        modal->endDialog(kIDCANCEL);
        return true;
    }
    QEventLoop loop;
    QTimer deadline;
    bool timedOut = false;
    if (context.deadlineMs) {
        uint64_t now = base::CurrentClock().nowMs();
        // Remaining time, 0 when past, clamped to QTimer's int: a deadline 300 ms ahead starts a
        // 300 ms timer, a passed one fires at once.
        uint64_t remaining = *context.deadlineMs > now ? *context.deadlineMs - now : 0;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        deadline.start(static_cast<int>(std::min<uint64_t>(remaining, INT_MAX)));
    }
    // The loop is published for WakeReceiver only while it runs, so a late wake never touches it
    // after it is gone.
    state_->waker.loop = &loop;
    loop.exec();
    state_->waker.loop = nullptr;
    bool ran = state_->runDeferred();
    // False only when the timer ended the loop and nothing ran or is queued.
    return ran || !timedOut || PendingMessageCount() > 0;
}

int QtDesktop::messageBox(const MessageBoxRequest& box) {
    // An owner not on screen is dropped, so the box gets no parent.
    QWidget* owner = box.owner ? state_->renderer.widgetFor(*box.owner->topLevel()) : nullptr;
    if (owner && !owner->isVisible()) owner = nullptr;
    CaptionFittingMessageBox dialog(owner);
    dialog.setWindowTitle(qs(box.caption));
    dialog.setWindowIcon(ProgramIcon());
    // The raw text is also kept under kPlainTextProperty, apart from the shown text, which may be
    // HTML.
    dialog.setProperty(kPlainTextProperty, qs(box.text));
    // Tab columns are laid out as HTML measured with the box's font; other text is plain, so
    // markup-like text shows literally.
    if (HasTabColumns(box.text)) {
        dialog.setTextFormat(Qt::RichText);
        dialog.setText(TabbedTextHtml(box.text, QFontMetrics(dialog.font())));
    } else {
        dialog.setTextFormat(Qt::PlainText);
        dialog.setText(qs(box.text));
    }
    // The note under the text, in the box's smaller second paragraph.
    if (!box.note.empty()) {
        dialog.setInformativeText(qs(box.note));
        // A path is text, never markup.
        if (auto* note = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            note->setTextFormat(Qt::PlainText);
    }
    dialog.setIcon(BoxIcon(box.type));
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(box.type);
    std::vector<QPushButton*> shown;
    QPushButton* escape = nullptr;
    for (const MessageBoxButton& b : buttons) {
        // One role for all keeps the buttons in their order and lets no button
        // become the escape button by its role.
        QPushButton* button = dialog.addButton(MnemonicLabel(b.label), QMessageBox::ActionRole);
        // The result id the box returns when this button is clicked.
        button->setProperty(kResultProperty, b.result);
        if (b.result == kIDCANCEL) escape = button;
        shown.push_back(button);
    }
    // MessageBoxDefaultIndex indexes shown, which follows the order of MessageBoxButtons.
    dialog.setDefaultButton(shown[static_cast<size_t>(MessageBoxDefaultIndex(box.type))]);
    // Escape and the close box answer only where the box has Cancel or OK alone.
    if (!escape && shown.size() == 1) escape = shown.front();
    if (escape) dialog.setEscapeButton(escape);
    dialog.exec();
    QAbstractButton* clicked = dialog.clickedButton();
    // A box ended with no clicked button answers MessageBoxEscapeResult for its type.
    return clicked ? clicked->property(kResultProperty).toInt() : MessageBoxEscapeResult(box.type);
}

std::optional<std::string> QtDesktop::openFileDialog(const OpenFileRequest& request) {
    QWidget* owner =
        request.owner ? state_->renderer.widgetFor(*request.owner->topLevel()) : nullptr;
    QFileDialog dialog(owner);
    dialog.setWindowIcon(ProgramIcon());
    // The non-native dialog, so FitFileColumns finds its tree view.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(qs(CurrentDirectory()));
    dialog.setNameFilter(qs(request.filterName + " (" + request.filterPattern + ")"));
    std::string suffix = request.defaultExtension;
    // ".txt" and "txt" both give the suffix "txt".
    if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
    dialog.setDefaultSuffix(qs(suffix));
    // A missing name that may be created is the program's to ask about, so
    // the dialog itself then takes any name.
    bool mustExist = (request.flags & kOFN_FILEMUSTEXIST) && !(request.flags & kOFN_CREATEPROMPT);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.initialFileName.empty()) dialog.selectFile(qs(request.initialFileName));
    FitFileColumns(dialog);
    // Cancelling or selecting nothing gives no path; every other outcome either returns a path or
    // shows the dialog again.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        // cleanPath normalises separators and resolves "." and ".." before the name is checked.
        std::string path = QDir::cleanPath(files.front()).toStdString();
        // A refused name or a "No" keeps the dialog open, as the system's does.
        switch (CheckOpenFileName(request, path)) {
            case OpenFileCheck::Take:
                return path;
            case OpenFileCheck::AskToCreate:
                if (AskToCreateFile(request, path)) return path;
                break;
            case OpenFileCheck::FileNotFound:
                // After the box the loop shows the dialog again.
                ShowMessageBox(request.owner, FileNotFoundText(path), "Open",
                               kMB_OK | kMB_ICONEXCLAMATION);
                break;
            case OpenFileCheck::PathNotFound:
                ShowMessageBox(request.owner, PathNotFoundText(path), "Open",
                               kMB_OK | kMB_ICONEXCLAMATION);
                break;
        }
    }
}

bool QtDesktop::trayIcon(TrayOperation operation, const TrayIconData& icon) {
    // Every operation other than Add removes the icon.
    return operation == TrayOperation::Add ? state_->tray.add(icon) : state_->tray.remove(icon);
}

bool QtDesktop::trayNotice(const TrayIconData& icon, std::string_view title,
                           std::string_view text) {
    return state_->tray.notify(icon, title, text);
}

void QtDesktop::beep(uint32_t) { QApplication::beep(); }

void QtDesktop::showBusy(bool busy) {
    // A repeated state does nothing, keeping each set paired with one restore.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    // Put on screen now: the program may hold the thread next.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
