/*
 * Mirrors the model's windows onto real windows. hwndFor creates a window's HWND on demand,
 * parents first and then all its children. windows_ maps each model window to its HWND, tabs_
 * holds each sheet's tab control, menuItems_ counts the system-menu items already added, and
 * placed_ marks top-level windows already centred. apply brings an HWND in line with the model
 * (place, enabled state, control content, visibility), touching mostly what differs. windowEvent
 * is the desktop's entry point; a Destroyed event goes to forget, which drops the window's entries
 * in all four maps and destroys its HWND.
 */
#include "faces/win32ui/Win32Renderer.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "faces/win32ui/Win32Fonts.h"
#include "faces/win32ui/Win32Images.h"
#include "faces/win32ui/Win32Input.h"
#include "faces/win32ui/Win32Text.h"
#include "window/AccessKeys.h"
#include "window/Dialog.h"

namespace platform {

namespace {

// The window styles that the renderer, not the real window, keeps track of.
constexpr DWORD kModelOnlyStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

std::wstring TextOf(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    // The buffer has room for the terminator. The text is then cut to what GetWindowTextW copied,
    // which can be less than the reported length.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void SetText(HWND hwnd, const std::string& utf8) {
    std::wstring text = Wide(utf8);
    // Set only when it differs, sparing the control a repaint.
    if (TextOf(hwnd) != text) SetWindowTextW(hwnd, text.c_str());
}

bool HasStyle(HWND hwnd, DWORD bits) {
    // True only when every given bit is set.
    return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & bits) == bits;
}

// Edit fields and lists with a border get the sunken edge, as the system's
// dialog manager gives them in a dialog of the 3D look.
void SunkenEdge(DWORD& style, DWORD& exStyle) {
    // The plain border is swapped for the client edge.
    if (!(style & WS_BORDER)) return;
    style &= ~static_cast<DWORD>(WS_BORDER);
    exStyle |= WS_EX_CLIENTEDGE;
}

HMENU ChildId(int controlId) {
    // Child ids are 16 bits: -1 becomes 65535.
    return reinterpret_cast<HMENU>(static_cast<UINT_PTR>(static_cast<uint16_t>(controlId)));
}

// The kinds that get ControlInputProc; static text, group boxes, images and progress bars take no
// input.
bool HasInput(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::Edit:
        case ControlKind::ListBox:
            return true;
        default:
            return false;
    }
}

RECT WorkArea() {
    RECT area{};
    // If the work area cannot be read, the whole primary screen is used.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return area;
}

}  // namespace

Win32Renderer::Win32Renderer() = default;

Win32Renderer::~Win32Renderer() {
    for (auto& [window, hwnd] : windows_) {
        (void)window;
        // Only top-level windows are destroyed, and their children go with them. IsWindow skips
        // any already gone.
        if (IsWindow(hwnd) && !GetParent(hwnd)) DestroyWindow(hwnd);
    }
}

HWND Win32Renderer::existingHwnd(const Window& window) const {
    auto it = windows_.find(&window);
    // The stored HWND may already be destroyed.
    if (it == windows_.end() || !IsWindow(it->second)) return nullptr;
    // A window at the same address made after the first one went is another window.
    return ModelWindowOf(it->second) == &window ? it->second : nullptr;
}

HWND Win32Renderer::hwndFor(Window& window) {
    // A model window that no longer exists gets no HWND.
    if (!window.exists()) return nullptr;
    if (HWND hwnd = existingHwnd(window)) return hwnd;
    HWND hwnd = nullptr;
    if (Window* parent = window.parent()) {
        // Making the parent's window makes its children's too.
        if (!existingHwnd(*parent)) {
            hwndFor(*parent);
            return existingHwnd(window);
        }
        hwnd = createChild(window, existingHwnd(*parent));
    } else {
        hwnd = createTopLevel(window);
    }
    if (!hwnd) return nullptr;
    // Children come after the window's own HWND, which they need as their parent.
    createChildren(window);
    return hwnd;
}

void Win32Renderer::createChildren(Window& window) {
    for (Window* child : window.children()) {
        // Children already made are skipped.
        if (!existingHwnd(*child)) hwndFor(*child);
    }
}

HWND Win32Renderer::createTopLevel(Window& window) {
    // Only the high word of general styles is kept. Visibility, disabled and minimized are left to
    // applyTopLevel, and WS_CHILD goes because the window is top-level.
    DWORD style = (window.style() & 0xFFFF0000u & ~kModelOnlyStyles & ~WS_CHILD) | WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets tab navigation descend into child containers.
    DWORD exStyle = window.exStyle() | WS_EX_CONTROLPARENT;
    if (dynamic_cast<Dialog*>(&window) && (window.style() & kDS_MODALFRAME))
        exStyle |= WS_EX_DLGMODALFRAME;
    // The template rect gives the client size in pixels; AdjustWindowRectEx adds the frame.
    Rect r = DialogRectToPixels(window.rect(), window.baseUnits());
    RECT outer{0, 0, r.cx, r.cy};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    // hwndFor makes the owner's window first if it has none yet.
    HWND owner = window.owner() ? hwndFor(*window.owner()->topLevel()) : nullptr;
    // The default position stands only until showTopLevel centres the window.
    HWND hwnd = CreateWindowExW(exStyle, ContainerClassName(), Wide(window.text()).c_str(), style,
                                CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                outer.bottom - outer.top, owner, nullptr, Instance(), nullptr);
    if (!hwnd) return nullptr;
    SetModelHandle(hwnd, window.handle());
    windows_[&window] = hwnd;
    // No system-menu items added yet.
    menuItems_[&window] = 0;
    // Runs after the handle and map entry are set, so the lookups that apply makes find this
    // window.
    apply(window, hwnd);
    return hwnd;
}

HWND Win32Renderer::createChild(Window& window, HWND parent) {
    HWND hwnd = nullptr;
    if (auto* control = dynamic_cast<Control*>(&window)) {
        hwnd = createControl(*control, parent);
    } else if (auto* sheet = dynamic_cast<PropertySheetWindow*>(&window)) {
        hwnd = createSheet(*sheet, parent);
    } else {
        // Pages and plain containers start at zero size and hidden; apply places them.
        hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, ContainerClassName(), L"",
                               WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                               ChildId(window.controlId()), Instance(), nullptr);
        // A page lies over its sheet's tab control.
        if (hwnd && dynamic_cast<PropertySheetWindow*>(window.parent()))
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (!hwnd) return nullptr;
    SetModelHandle(hwnd, window.handle());
    windows_[&window] = hwnd;
    apply(window, hwnd);
    return hwnd;
}

HWND Win32Renderer::createSheet(PropertySheetWindow& sheet, HWND parent) {
    HWND hwnd =
        CreateWindowExW(WS_EX_CONTROLPARENT, ContainerClassName(), L"", WS_CHILD | WS_CLIPSIBLINGS,
                        0, 0, 0, 0, parent, ChildId(sheet.controlId()), Instance(), nullptr);
    if (!hwnd) return nullptr;
    // The sheet covers what lies under it (the frame that marks its place in a template).
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The tab control is a child of the sheet with no id. It is not in windows_; tabs_ tracks it,
    // null included when creation failed.
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                               0, 0, 0, hwnd, nullptr, Instance(), nullptr);
    if (tab) SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(sheet)), FALSE);
    tabs_[&sheet] = tab;
    return hwnd;
}

HWND Win32Renderer::createControl(Control& control, HWND parent) {
    // WS_CHILD is forced, and the model-only styles are left to apply.
    DWORD style = (control.style() & ~kModelOnlyStyles) | WS_CHILD;
    DWORD exStyle = control.exStyle();
    const wchar_t* className = L"Static";
    std::wstring text = Wide(control.text());
    switch (control.kind()) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
            className = L"Button";
            break;
        case ControlKind::Edit:
            className = L"Edit";
            SunkenEdge(style, exStyle);
            break;
        case ControlKind::ListBox:
            className = L"ListBox";
            SunkenEdge(style, exStyle);
            break;
        case ControlKind::ProgressBar:
            className = PROGRESS_CLASSW;
            break;
        case ControlKind::Icon:
            // A static control whose type bits are replaced with SS_ICON (SS_BITMAP below).
            style = (style & ~kSS_TYPEMASK) | SS_ICON;
            text.clear();  // the text names the resource
            break;
        case ControlKind::Picture:
            style = (style & ~kSS_TYPEMASK) | SS_BITMAP;
            text.clear();
            break;
        default:
            break;
    }
    HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, 0, 0, 0, 0, parent,
                                ChildId(control.controlId()), Instance(), nullptr);
    if (!hwnd) return nullptr;
    // FALSE: no redraw yet, since apply follows.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control)), FALSE);
    if (HasInput(control.kind())) InstallControlInput(hwnd);
    int resource = 0;
    // Resource 0 unless the control is a StaticControl.
    if (auto* image = dynamic_cast<StaticControl*>(&control)) resource = image->imageResource();
    if (control.kind() == ControlKind::Icon)
        SendMessageW(hwnd, STM_SETICON, reinterpret_cast<WPARAM>(IconOf(resource, 32)), 0);
    if (control.kind() == ControlKind::Picture)
        SendMessageW(hwnd, STM_SETIMAGE, IMAGE_BITMAP,
                     reinterpret_cast<LPARAM>(BitmapOf(resource)));
    if (control.kind() == ControlKind::Edit && (style & ES_PASSWORD))
        SendMessageW(hwnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(Edit::kPasswordMask), 0);
    return hwnd;
}

void Win32Renderer::apply(Window& window, HWND hwnd) {
    // Top-level windows take their own path and are not placed here.
    if (!window.parent()) return applyTopLevel(window, hwnd);
    place(window, hwnd);
    EnableWindow(hwnd, window.isEnabled());
    if (auto* control = dynamic_cast<Control*>(&window)) applyControl(*control, hwnd);
    if (auto* sheet = dynamic_cast<PropertySheetWindow*>(&window)) applySheet(*sheet, hwnd);
    // Shown or hidden only when the real state differs. SW_SHOWNA does not activate.
    if (window.isVisible() != HasStyle(hwnd, WS_VISIBLE))
        ShowWindow(hwnd, window.isVisible() ? SW_SHOWNA : SW_HIDE);
}

void Win32Renderer::place(Window& window, HWND hwnd) {
    Rect r = DialogRectToPixels(window.rect(), window.baseUnits());
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    auto* control = dynamic_cast<Control*>(&window);
    // Like the system's static control, an image keeps its own size.
    if (control &&
        (control->kind() == ControlKind::Icon || control->kind() == ControlKind::Picture))
        flags |= SWP_NOSIZE;
    if (window.parent()) {
        auto tab = tabs_.find(window.parent());
        // A page of a sheet is offset by the tab control's display area: if that area starts at
        // (4, 24), a page at (0, 0) moves to (4, 24).
        if (tab != tabs_.end() && IsWindow(tab->second)) {
            // A page lies in the tab control's display area.
            RECT area{};
            GetClientRect(tab->second, &area);
            SendMessageW(tab->second, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
            r.x += area.left;
            r.y += area.top;
        }
    }
    // SWP_NOZORDER keeps the order set at creation, pages above the tab control.
    SetWindowPos(hwnd, nullptr, r.x, r.y, r.cx, r.cy, flags);
}

void Win32Renderer::applyControl(Control& control, HWND hwnd) {
    switch (control.kind()) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto& model = static_cast<Button&>(control);
            SetText(hwnd, LabelWithAccessKey(control));
            // The model's isDefault chooses the style. BM_SETSTYLE is sent only when the type bits
            // differ, and TRUE redraws.
            DWORD type = model.isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            if ((static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK) != type)
                SendMessageW(hwnd, BM_SETSTYLE, type, TRUE);
            // The pressed look follows the model, since the mouse never reaches the real button.
            SendMessageW(hwnd, BM_SETSTATE, model.isPressed(), 0);
            break;
        }
        case ControlKind::CheckBox: {
            auto& model = static_cast<CheckBox&>(control);
            SetText(hwnd, LabelWithAccessKey(control));
            SendMessageW(hwnd, BM_SETCHECK, static_cast<WPARAM>(model.getCheck()), 0);
            SendMessageW(hwnd, BM_SETSTATE, model.isPressed(), 0);
            break;
        }
        case ControlKind::Edit: {
            // A password field never hands its text to the real control: only the mask.
            auto& model = static_cast<Edit&>(control);
            std::string shown = model.displayText();
            SetText(hwnd, shown);
            // With no selection both ends are the caret. Utf16Offset turns the model's positions
            // in shown into the real control's UTF-16 positions.
            int start = model.selectionStart() != model.selectionEnd() ? model.selectionStart()
                                                                       : model.caret();
            int end = model.selectionStart() != model.selectionEnd() ? model.selectionEnd()
                                                                     : model.caret();
            SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(Utf16Offset(shown, start)),
                         static_cast<LPARAM>(Utf16Offset(shown, end)));
            break;
        }
        case ControlKind::ListBox: {
            auto& model = static_cast<ListBoxControl&>(control);
            // Reset makes syncList compare every line.
            syncList(model, model.model(), ListBox::Change::Reset, -1);
            break;
        }
        case ControlKind::ProgressBar: {
            auto& model = static_cast<ProgressBar&>(control);
            // Ordered with min and max, so a reversed model range is still valid.
            SendMessageW(hwnd, PBM_SETRANGE32,
                         static_cast<WPARAM>(std::min(model.low(), model.high())),
                         static_cast<LPARAM>(std::max(model.low(), model.high())));
            SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(model.pos()), 0);
            break;
        }
        case ControlKind::GroupBox:
        case ControlKind::Text:
            SetText(hwnd, control.text());
            break;
        default:
            break;
    }
}

void Win32Renderer::applySheet(PropertySheetWindow& sheet, HWND hwnd) {
    auto found = tabs_.find(&sheet);
    if (found == tabs_.end() || !IsWindow(found->second)) return;
    HWND tab = found->second;
    RECT client{};
    GetClientRect(hwnd, &client);
    // The tab control fills the sheet's client area, which place has just sized.
    SetWindowPos(tab, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    while (count > sheet.pageCount()) SendMessageW(tab, TCM_DELETEITEM, --count, 0);
    for (int i = 0; i < sheet.pageCount(); ++i) {
        std::wstring caption = Wide(sheet.page(i)->caption());
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        // Existing tabs are retitled and the rest inserted, so indices stay in page order.
        SendMessageW(tab, i < count ? TCM_SETITEMW : TCM_INSERTITEMW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
    }
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) != sheet.activeIndex())
        SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.activeIndex()), 0);
}

void Win32Renderer::applyTopLevel(Window& window, HWND hwnd) {
    SetText(hwnd, window.text());
    // The big icon's resource is preferred, otherwise the small one's; both sizes come from the
    // chosen resource.
    int resource = window.icon(true) ? window.icon(true) : window.icon(false);
    HICON big = resource ? IconOf(resource, GetSystemMetrics(SM_CXICON)) : nullptr;
    HICON small = resource ? IconOf(resource, GetSystemMetrics(SM_CXSMICON)) : nullptr;
    // With no icon of its own, or none that loads, the window shows the program's icon.
    if (!big) big = ProgramIcon(GetSystemMetrics(SM_CXICON));
    if (!small) small = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    // Set only when it differs from what the window has.
    if (reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)) != big)
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)) != small)
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // Items the program added to the system menu, each once.
    size_t& added = menuItems_[&window];
    const std::vector<MenuItem>& items = window.systemMenu();
    // The system menu is fetched only when there are items to add.
    HMENU menu = added < items.size() ? GetSystemMenu(hwnd, FALSE) : nullptr;
    for (; menu && added < items.size(); ++added) {
        const MenuItem& item = items[added];
        if (item.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING, item.command, Wide(item.text).c_str());
        }
    }
    // The client area as the template sizes it.
    Rect r = DialogRectToPixels(window.rect(), window.baseUnits());
    RECT client{};
    GetClientRect(hwnd, &client);
    // Resized only when the client differs from the template, for example after the model's rect
    // or base units change.
    if (client.right != r.cx || client.bottom != r.cy) {
        RECT outer{0, 0, r.cx, r.cy};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
        SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EnableWindow(hwnd, window.isEnabled());
    bool topmost = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // The topmost flag is changed only when it disagrees with the model.
    if (topmost != window.isTopmost())
        SetWindowPos(hwnd, window.isTopmost() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bool shown = IsWindowVisible(hwnd) != FALSE;
    if (window.isVisible() && !shown) showTopLevel(window, hwnd);
    if (!window.isVisible() && shown) ShowWindow(hwnd, SW_HIDE);
    // Minimized or restored only when already shown and its state differs.
    if (window.isVisible() && shown && window.isIconic() != (IsIconic(hwnd) != FALSE))
        ShowWindow(hwnd, window.isIconic() ? SW_MINIMIZE : SW_RESTORE);
}

void Win32Renderer::showTopLevel(Window& window, HWND hwnd) {
    // Centred only on the first show; forget clears the mark.
    if (!placed_.count(&window)) {
        // Centred on the owner when it is on screen, else on the work area.
        HWND owner = window.owner() ? existingHwnd(*window.owner()->topLevel()) : nullptr;
        RECT area = WorkArea();
        // kDS_CENTER centres on the work area even when the owner is on screen.
        if (owner && IsWindowVisible(owner) && !IsIconic(owner) && !(window.style() & kDS_CENTER))
            GetWindowRect(owner, &area);
        RECT frame{};
        GetWindowRect(hwnd, &frame);
        int width = frame.right - frame.left;
        int height = frame.bottom - frame.top;
        // Negative results clamp to 0: a work area 1920 wide and a window 600 wide give x = 660.
        int x = std::max(0, static_cast<int>((area.left + area.right - width) / 2));
        int y = std::max(0, static_cast<int>((area.top + area.bottom - height) / 2));
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        placed_.insert(&window);
    }
    // Owned by the owner's top-level window: it stays in front of it.
    HWND owner = window.owner() ? hwndFor(*window.owner()->topLevel()) : nullptr;
    if (reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_HWNDPARENT)) != owner)
        SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (window.isIconic()) {
        // Minimized without activation.
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        return;
    }
    if (!window.activatesWhenShown()) {
        // The keyboard stays with the active program; the taskbar entry
        // flashes until the user activates the window.
        ShowWindow(hwnd, SW_SHOWNA);
        // Flashes the taskbar button until the window comes to the foreground.
        FLASHWINFO flash{sizeof(FLASHWINFO), hwnd, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
        FlashWindowEx(&flash);
        return;
    }
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
}

void Win32Renderer::windowEvent(Window& window, WindowEvent event) {
    // A Destroyed event goes to forget and creates nothing.
    if (event == WindowEvent::Destroyed) return forget(window);
    // Every other event creates the HWND first, with its parents and children, if needed.
    HWND hwnd = hwndFor(window);
    if (!hwnd) return;
    switch (event) {
        case WindowEvent::Created:
        case WindowEvent::Shown:
        case WindowEvent::Hidden:
        case WindowEvent::Changed:
            apply(window, hwnd);
            // A hidden window does not pull the focus.
            if (event != WindowEvent::Hidden) syncFocus();
            break;
        case WindowEvent::Painted:
            // Painted at once: also while the program then holds the thread
            // (the logo's pause), so a window just shown is on screen.
            RedrawWindow(GetAncestor(hwnd, GA_ROOT), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            GdiFlush();
            break;
        default:
            break;
    }
}

void Win32Renderer::listChanged(Window& control, const ListBox& list, ListBox::Change change,
                                int index) {
    auto* model = dynamic_cast<ListBoxControl*>(&control);
    // hwndFor creates the list's window if it has none yet.
    if (model && hwndFor(control)) syncList(*model, list, change, index);
}

void Win32Renderer::syncList(ListBoxControl& control, const ListBox& list, ListBox::Change change,
                             int index) {
    HWND hwnd = existingHwnd(control);
    if (!hwnd) return;
    int count = list.getCount();
    int shown = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
    bool inRange = index >= 0 && index < count;
    // Lines are inserted where the model has them: the real list never sorts.
    if ((change == ListBox::Change::Added || change == ListBox::Change::Inserted) && inRange &&
        shown == count - 1) {
        SendMessageW(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(Wide(list.getText(index)).c_str()));
    } else if (change == ListBox::Change::Deleted && index >= 0 && index < shown &&
               shown == count + 1) {
        SendMessageW(hwnd, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    }
    shown = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
    bool same = shown == count;
    // Every line is compared afterwards, catching any difference the single step did not cover.
    for (int i = 0; same && i < count; ++i) {
        std::wstring line = Wide(list.getText(i));
        int length = static_cast<int>(SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
        SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max(length, 0)));
        same = text == line;
    }
    // Rebuilt with redraw off; -1 appends each line.
    if (!same) {
        SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageW(hwnd, LB_RESETCONTENT, 0, 0);
        for (const std::string& line : list.lines())
            SendMessageW(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(Wide(line).c_str()));
        SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    int selection = list.getCurSel();
    if (static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0)) != selection)
        SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    if (change == ListBox::Change::Selection || change == ListBox::Change::Scrolled ||
        change == ListBox::Change::Reset) {
        int top = list.getTopIndex();
        // The top line is set only for selection, scroll and reset changes, and only when in
        // range.
        if (top >= 0 && top < count)
            SendMessageW(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    }
}

void Win32Renderer::syncFocus() {
    // The model's GetFocus; ::GetFocus below is the real one.
    Window* focus = GetFocus();
    HWND hwnd = focus ? existingHwnd(*focus) : nullptr;
    if (!hwnd || !IsWindowVisible(hwnd) || ::GetFocus() == hwnd) return;
    // Only inside the active window: the focus never activates another one.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    // Set only when the window's top-level is the active window and enabled.
    if (GetActiveWindow() == top && IsWindowEnabled(top)) ::SetFocus(hwnd);
}

void Win32Renderer::forget(Window& window) {
    // Looked up before the erase, since existingHwnd reads windows_.
    HWND hwnd = existingHwnd(window);
    windows_.erase(&window);
    tabs_.erase(&window);
    menuItems_.erase(&window);
    placed_.erase(&window);
    if (!hwnd) return;
    // The handle is cleared before DestroyWindow, so messages sent during destruction find no
    // model window.
    SetModelHandle(hwnd, 0);
    DestroyWindow(hwnd);
}

}  // namespace platform
