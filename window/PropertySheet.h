#pragma once
// A property sheet: tabs with the captions of its pages and one active page.
// A page's window is created the first time the page becomes active, which
// runs the page's initialisation (onInitDialog) before its onSetActive.

#include <vector>

#include "window/Dialog.h"
#include "window/Window.h"

namespace platform {

class PropertySheetWindow;

class PropertyPage : public Dialog {
  public:
    explicit PropertyPage(int templateId) : Dialog(templateId) {}
    // A page that goes first leaves its sheet, so the sheet never sees it again.
    ~PropertyPage() override;

    // The tab caption: the template's caption.
    std::string caption() const;
    PropertySheetWindow* sheet() const { return sheet_; }

    // Creates the page's window as a hidden child of the sheet.
    bool createPage(PropertySheetWindow& sheet);

  protected:
    // The page becomes the visible page; false keeps it from being shown.
    virtual bool onSetActive() { return true; }
    // The page stops being the visible page; false keeps it active.
    virtual bool onKillActive() { return true; }

  private:
    friend class PropertySheetWindow;
    PropertySheetWindow* sheet_ = nullptr;
};

class PropertySheetWindow : public Window {
  public:
    PropertySheetWindow() = default;
    ~PropertySheetWindow() override;

    // Pages are added before the sheet's window is created; the caller owns them.
    void addPage(PropertyPage& page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* page(int index) const;
    const std::vector<PropertyPage*>& pages() const { return pages_; }

    // Creates the sheet as a child of parent on the rectangle (dialog units of
    // the parent), then runs onInitDialog.
    bool create(Window& parent, const Rect& rect, uint32_t style, uint32_t exStyle);

    // Makes the page the visible one (creating its window on first use).
    bool setActivePage(int index);
    bool setActivePage(PropertyPage& page);
    int activeIndex() const { return active_; }
    PropertyPage* activePage() const { return page(active_); }

    // kPSM_SETCURSEL (wParam: page index) from renderers selecting a tab, and
    // PSM_PAGEKEY from the Ctrl+Tab keys.
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

  protected:
    // The sheet's own initialisation activates the first page.
    virtual bool onInitDialog();

  private:
    friend class PropertyPage;
    void forgetPage(PropertyPage* page);

    std::vector<PropertyPage*> pages_;
    int active_ = -1;
};

}  // namespace platform
