/*
 * Gives the start-up and update code one handle on the General page's windows: the three lists,
 * message boxes owned by the page, the file name and password dialogs, and whichever of the
 * progress and wait windows exists. Most methods check their target first and do nothing, or
 * return false or null, when the page is not yet bound or a dialog is missing. This lets the same
 * calls work before onInitDialog binds the lists and after onDestroy unbinds them.
 */
#include "ui/GeneralPageWindows.h"

#include "ui/FileNameDlg.h"
#include "ui/PasswordDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/SuccessDlg.h"
#include "ui/WaitDlg.h"
#include "window/Controls.h"
#include "window/ListBox.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik {

void GeneralPageWindows::bindWindow(platform::Window* page, const Lists& lists) {
    page_ = page;
    lists_ = lists;
}

// Prefers the progress dialog. The wait dialog is used only when the progress dialog has no
// window, since the page creates one or the other at start-up.
platform::Window* GeneralPageWindows::progressWindow() const {
    if (progressDialog && progressDialog->exists()) return progressDialog;
    if (waitDialog && waitDialog->exists()) return waitDialog;
    return nullptr;
}

// Only the progress dialog has a bar. With the wait window showing, setProgress does nothing and
// stepProgress returns false.
platform::ProgressBar* GeneralPageWindows::progressBar() const {
    return progressDialog && progressDialog->exists() ? progressDialog->bar() : nullptr;
}

void GeneralPageWindows::appendStatusLine(std::string_view text) {
    platform::ListBox* list = lists_.programStatus;
    if (!list) return;
    const int n = list->getCount();
    // Adds the line at the end and selects it. For example, with 3 lines the new one goes in at
    // index 3 and becomes the selection.
    list->insertString(n, ListLine(text));
    list->setCurSel(n);
}

void GeneralPageWindows::insertStatusLineAtTop(std::string_view text) {
    platform::ListBox* list = lists_.programStatus;
    if (!list) return;
    // Inserts at the first visible index rather than at 0, so the line appears at the top of what
    // is currently shown.
    list->insertString(list->getTopIndex(), ListLine(text));
}

void GeneralPageWindows::fillRomList(const std::vector<std::string>& lines,
                                     std::string_view lastLine) {
    platform::ListBox* list = lists_.romBiosInfo;
    if (!list) return;
    // The list is emptied only when it has items. The optional last line goes in at -1, after the
    // others.
    if (list->getCount() > 0) list->resetContent();
    for (const std::string& line : lines) list->addString(ListLine(line));
    if (!lastLine.empty()) list->insertString(-1, ListLine(lastLine));
}

void GeneralPageWindows::fillNewImageList(const std::vector<std::string>& lines) {
    platform::ListBox* list = lists_.newBiosInfo;
    if (!list) return;
    list->resetContent();
    for (const std::string& line : lines) list->addString(ListLine(line));
}

int GeneralPageWindows::showBox(std::string_view text, const char* caption, unsigned type) {
    // The bound page owns the box; page_ is passed as it is, even when nothing is bound.
    return platform::ShowMessageBox(page_, text, caption, type);
}

int GeneralPageWindows::showNotedBox(std::string_view text, const char* caption, unsigned type,
                                     std::string_view note) {
    return platform::ShowMessageBox(page_, text, caption, type, note);
}

void GeneralPageWindows::repaint() {
    if (page_) platform::UpdateWindow(page_);
}

// Returns false both when there is no dialog and when the user cancelled; fileName is written only
// when the user accepts.
bool GeneralPageWindows::askFileName(std::string& fileName) {
    if (!fileNameDialog) return false;
    fileNameDialog->runModal();
    if (fileNameDialog->cancelled) return false;
    fileName = fileNameDialog->fileName;
    return true;
}

void GeneralPageWindows::presetFileName(const std::string& fileName) {
    if (!fileNameDialog) return;
    fileNameDialog->fileName = fileName;
    // Clears cancelled too, so the outcome of an earlier cancel is not read again.
    fileNameDialog->cancelled = 0;
}

void GeneralPageWindows::askPassword(PasswordEntry& entry) {
    if (passwordDialog) passwordDialog->runModal(entry);
}

void GeneralPageWindows::wipePasswordKeys() {
    if (passwordDialog) passwordDialog->wipeTypedKeys();
}

void GeneralPageWindows::showProgressWindow() {
    platform::Window* window = progressWindow();
    if (!window) return;
    // Made before any window of the program: modal for the main window from now on.
    window->setOwner(page_ ? page_->topLevel() : nullptr, true);
    window->showWindow(platform::kSW_SHOWNORMAL);
    platform::UpdateWindow(window);
}

void GeneralPageWindows::hideProgressWindow() {
    if (platform::Window* window = progressWindow()) window->showWindow(platform::kSW_HIDE);
}

void GeneralPageWindows::setProgress(int32_t position) {
    platform::ProgressBar* bar = progressBar();
    if (!bar) return;
    bar->setPos(position);
    platform::UpdateWindow(bar);
}

bool GeneralPageWindows::stepProgress() {
    platform::ProgressBar* bar = progressBar();
    if (!bar) return false;
    bar->stepIt();
    platform::UpdateWindow(bar);
    return true;
}

void GeneralPageWindows::runSuccessDialog() {
    // Runs only while a progress or wait window exists.
    if (progressWindow()) RunSuccessDialog();
}

}  // namespace tarvik
