/*
 * Runs a property sheet as a child window holding pointers to pages it does not own. Only one page
 * is visible at a time. Pages and sheet unlink each other on destruction through sheet_ and
 * forgetPage. setActivePage creates a page's window on first use. Switching asks the current
 * page's onKillActive and then the target's onSetActive before hiding and showing, so either page
 * can refuse. kPSM_SETCURSEL and PSM_PAGEKEY arrive in windowProc and go to the same switch.
 */
#include "window/PropertySheet.h"

#include <algorithm>

#include "window/Desktop.h"

namespace platform {

std::string PropertyPage::caption() const {
    const DialogTemplate* t = dialogTemplate();
    return t ? t->caption : std::string();
}

// Without this the sheet would keep a pointer to a destroyed page.
PropertyPage::~PropertyPage() {
    if (sheet_) sheet_->forgetPage(this);
}

bool PropertyPage::createPage(PropertySheetWindow& sheet) {
    sheet_ = &sheet;
    if (!buildFromTemplate(&sheet, nullptr, true)) return false;
    enableWindow(true);  // page templates are disabled until their sheet takes them
    return true;
}

// The window is destroyed first. Then only the pages still pointing at this sheet are unlinked, so
// a page destroyed later does not call forgetPage on a sheet that is gone.
PropertySheetWindow::~PropertySheetWindow() {
    destroyWindow();
    for (PropertyPage* p : pages_) {
        if (p->sheet_ == this) p->sheet_ = nullptr;
    }
}

// A page not in the list is ignored, since find gives the end and index equals pageCount().
// Removing the active page leaves no page active. Removing an earlier page shifts the index:
// active 2, remove 0, active becomes 1.
void PropertySheetWindow::forgetPage(PropertyPage* page) {
    const int index =
        static_cast<int>(std::find(pages_.begin(), pages_.end(), page) - pages_.begin());
    if (index == pageCount()) return;
    pages_.erase(pages_.begin() + index);
    if (active_ == index)
        active_ = -1;
    else if (active_ > index)
        --active_;
}

void PropertySheetWindow::addPage(PropertyPage& page) {
    page.sheet_ = this;
    pages_.push_back(&page);
}

PropertyPage* PropertySheetWindow::page(int index) const {
    if (index < 0 || index >= pageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

bool PropertySheetWindow::create(Window& parent, const Rect& rect, uint32_t style,
                                 uint32_t exStyle) {
    // An existing sheet returns at once and does not run onInitDialog again.
    if (exists()) return true;
    CreateParams p;
    p.parent = &parent;
    p.rect = rect;
    p.style = style | kWS_CHILD;
    p.exStyle = exStyle;
    p.units = parent.baseUnits();
    createWindow(p);
    // Reset after creation so that setActivePage(0) is not treated as already active, which would
    // leave the first page without a window.
    active_ = -1;
    return onInitDialog();
}

// An empty sheet initialises successfully with no active page.
bool PropertySheetWindow::onInitDialog() { return pageCount() == 0 || setActivePage(0); }

bool PropertySheetWindow::setActivePage(PropertyPage& target) {
    auto it = std::find(pages_.begin(), pages_.end(), &target);
    return it != pages_.end() && setActivePage(static_cast<int>(it - pages_.begin()));
}

// Order matters: a refusal from onKillActive, from the window's creation or from onSetActive
// leaves the current page active and visible. Only after all three pass is the old page hidden.
bool PropertySheetWindow::setActivePage(int index) {
    PropertyPage* target = page(index);
    if (!target || !exists()) return false;
    if (index == active_) return true;
    PropertyPage* current = activePage();
    if (current && current->exists() && !current->onKillActive()) return false;
    if (!target->exists() && !target->createPage(*this)) return false;
    if (!target->onSetActive()) return false;
    if (current && current->exists()) current->showWindow(kSW_HIDE);
    active_ = index;
    target->showWindow(kSW_SHOW);
    notify(WindowEvent::Changed);
    return true;
}

LRESULT PropertySheetWindow::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == kPSM_SETCURSEL) return setActivePage(static_cast<int>(wParam)) ? 1 : 0;
    if (message == PSM_PAGEKEY && pageCount() > 0) {
        // Round the tabs, as the system's sheets go.
        const int step = wParam != 0 ? 1 : pageCount() - 1;
        return setActivePage((active_ + step) % pageCount()) ? 1 : 0;
    }
    return Window::windowProc(message, wParam, lParam);
}

}  // namespace platform
