// The window model drawn as real USER32 windows: every top-level template as a
// window of its own with the system's controls where its dialog units say, the
// main window's property sheet as a real tab control, and input on the real
// controls reaching the model (which alone changes what they show).

#include <gtest/gtest.h>
#include <windows.h>
// after <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "tests/faces/win32ui/Win32Fixture.h"
#include "window/AccessKeys.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/PropertySheet.h"
#include "window/Resources.h"

namespace platform {
namespace {

using tarvik::testing::Win32Test;

// Renders the window model as real USER32 windows and reads them back with the system's own calls:
// class, style, text, place within the parent and state. Model windows map to real ones through
// the renderer's existingHwnd. Each test creates and shows a model window and runs Deliver so
// queued work reaches the real windows, then compares. Input is sent to the real controls with
// SendMessageW. The tests check that nothing changes until Deliver hands the input to the model,
// which then updates the real control. The last test removes the icon from the shell behind the
// tray's back and has the tray put it back.
class Win32Windows : public Win32Test {};

// The system's window class of each kind of control.
std::string RealClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
            return "Button";
        case ControlKind::Edit:
            return "Edit";
        case ControlKind::ListBox:
            return "ListBox";
        case ControlKind::ProgressBar:
            return "msctls_progress32";
        default:
            return "Static";
    }
}

// The style bits of a template that the real control must carry as they are.
DWORD KeptStyleBits(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
            return BS_TYPEMASK | WS_TABSTOP | WS_GROUP;
        case ControlKind::Edit:
            return ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;
        case ControlKind::ListBox:
            // (The real list drops WS_VSCROLL while all its lines fit.)
            return LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
        case ControlKind::ProgressBar:
            return WS_BORDER;
        default:
            return SS_TYPEMASK | SS_NOPREFIX;
    }
}

// Where the real window lies in its parent's client area.
Rect PlaceOf(HWND hwnd) {
    // GetWindowRect gives screen coordinates. MapWindowPoints converts both corners (two points)
    // into the parent's client coordinates, so the result compares with pixel rectangles made from
    // dialog units.
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Checks every control of a shown dialog against its template.
void ExpectRealControls(Dialog& dialog, HWND real, const Win32Renderer& renderer) {
    const DialogTemplate* t = dialog.dialogTemplate();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(dialog.controls().size(), t->controls.size());
    for (size_t i = 0; i < t->controls.size(); ++i) {
        const ControlTemplate& ct = t->controls[i];
        Control& control = *dialog.controls()[i];
        SCOPED_TRACE("dialog " + std::to_string(t->id) + " control " + std::to_string(ct.id) +
                     " \"" + ct.text + "\"");
        HWND hwnd = renderer.existingHwnd(control);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(GetParent(hwnd), real);
        // A control with id -1 is not looked up through GetDlgItem, since that id need not pick
        // out one control.
        if (ct.id != -1) {
            EXPECT_EQ(GetDlgItem(real, ct.id), hwnd);
        }
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        EXPECT_EQ(Narrow(name), RealClassOf(ct.kind));
        DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        EXPECT_EQ(style & KeptStyleBits(ct.kind), ct.style & KeptStyleBits(ct.kind));
        EXPECT_TRUE(style & WS_CHILD);
        // Visibility and enabled state follow the model control, not the template.
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, control.isWindowVisible());
        EXPECT_EQ(IsWindowEnabled(hwnd) != FALSE, control.isEnabled());
        Rect expected = DialogRectToPixels({ct.x, ct.y, ct.cx, ct.cy}, dialog.baseUnits());
        Rect place = PlaceOf(hwnd);
        // For icons and pictures only the position is checked, plus a nonzero width.
        if (ct.kind == ControlKind::Icon || ct.kind == ControlKind::Picture) {
            // An image keeps its own size at the template's position.
            EXPECT_EQ(place.x, expected.x);
            EXPECT_EQ(place.y, expected.y);
            EXPECT_GT(place.cx, 0);
        } else {
            EXPECT_EQ(place, expected);
        }
        bool hasText = ct.kind == ControlKind::PushButton ||
                       ct.kind == ControlKind::DefPushButton || ct.kind == ControlKind::CheckBox ||
                       ct.kind == ControlKind::GroupBox || ct.kind == ControlKind::Text;
        wchar_t text[256] = {};
        GetWindowTextW(hwnd, text, 256);
        // Buttons and check boxes show their access letter, marked by '&'.
        const bool hasAccessKey = ct.kind == ControlKind::PushButton ||
                                  ct.kind == ControlKind::DefPushButton ||
                                  ct.kind == ControlKind::CheckBox;
        // Edits, lists and progress bars skip the text check. Buttons and check boxes must show
        // the label with its access letter marked, and other text kinds the template text
        // unchanged.
        if (hasText) {
            EXPECT_EQ(Narrow(text), hasAccessKey ? LabelWithAccessKey(control) : ct.text);
        }
    }
}

TEST_F(Win32Windows, EveryTopLevelTemplateIsARealWindowWithTheSystemsControls) {
    int checked = 0;
    for (const auto& [id, t] : Resources().dialogs) {
        if (t.style & kWS_CHILD) continue;  // pages: see the property sheet test
        SCOPED_TRACE("dialog " + std::to_string(id));
        Dialog dialog(id);
        ASSERT_TRUE(dialog.create());
        dialog.showWindow(kSW_SHOW);
        Deliver();
        HWND real = Real(dialog);
        ASSERT_NE(real, nullptr);
        // Each dialog is destroyed before the next is made, so class and caption find exactly this
        // window.
        EXPECT_EQ(FindWindowW(L"TarvikWindow", Wide(t.caption).c_str()), real);
        EXPECT_TRUE(IsWindowVisible(real));
        EXPECT_EQ(TextOf(real), t.caption);
        // The caption style is compared as the full WS_CAPTION pair of bits, so a window with only
        // one of the two does not count as captioned.
        EXPECT_EQ((StyleOf(real) & WS_CAPTION) == WS_CAPTION,
                  (t.style & kWS_CAPTION) == kWS_CAPTION);
        EXPECT_EQ((StyleOf(real) & WS_SYSMENU) != 0, (t.style & kWS_SYSMENU) != 0);
        RECT client{};
        GetClientRect(real, &client);
        // The client area, not the outer window, is sized from the template's dialog units.
        EXPECT_EQ(client.right, DialogXToPixels(t.cx, dialog.baseUnits()));
        EXPECT_EQ(client.bottom, DialogYToPixels(t.cy, dialog.baseUnits()));
        ExpectRealControls(dialog, real, desktop_->state().renderer);
        dialog.destroy();
        EXPECT_FALSE(IsWindow(real)) << "the real window goes with the model's";
        ++checked;
    }
    // As in the Qt test, the count pins the number of top-level templates.
    EXPECT_EQ(checked, 9);
}

// The main window's layout: the sheet of the General and Advanced pages lies on
// the frame its template marks.
class MainWindow : public Dialog {
  public:
    MainWindow() : Dialog(102) {}
    PropertySheetWindow sheet;
    PropertyPage general{107};
    PropertyPage advanced{108};

  protected:
    // After the base handler runs, both pages are added and the sheet is created visible, with a
    // tab stop, on the rectangle of control 1000.
    bool onInitDialog() override {
        Dialog::onInitDialog();
        sheet.addPage(general);
        sheet.addPage(advanced);
        sheet.create(*this, control(1000)->rect(), kWS_VISIBLE | kWS_TABSTOP, kWS_EX_CONTROLPARENT);
        return true;
    }
};

// Returns the first tab-control child of the sheet's real window, or null when there is none.
HWND TabControlOf(HWND sheet) { return FindWindowExW(sheet, nullptr, WC_TABCONTROLW, nullptr); }

// Reads a tab's label through TCM_GETITEMW into a 64-character buffer; if the call fails, the
// buffer stays zeroed and the result is empty.
std::string TabText(HWND tab, int index) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return Narrow(text);
}

// A click on a tab: the tab control selects it and tells its parent.
void ChooseTab(HWND tab, int index) {
    // TCM_SETCURSEL does not notify the parent, so the selection-change notification a real click
    // would send is sent by hand, with the tab control as sender.
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR header{tab, 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(GetParent(tab), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

TEST_F(Win32Windows, TheMainWindowsPagesLieBehindARealTabControlThatSwitchesThroughTheModel) {
    MainWindow main;
    ASSERT_TRUE(main.create());
    main.showWindow(kSW_SHOW);
    Deliver();
    HWND real = FindWindowW(L"TarvikWindow", L"Tarvik");
    // Looking the window up by caption also asserts that the real window of template 102 is titled
    // "Tarvik".
    ASSERT_EQ(real, Real(main));
    HWND sheet = Real(main.sheet);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(GetParent(sheet), real);
    // The sheet lies on the frame control's rectangle, converted from dialog units.
    EXPECT_EQ(PlaceOf(sheet), DialogRectToPixels(main.control(1000)->rect(), main.baseUnits()));
    HWND tab = TabControlOf(sheet);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TabText(tab, 0), "General");
    EXPECT_EQ(TabText(tab, 1), "Advanced");
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    HWND general = Real(main.general);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(GetParent(general), sheet);
    EXPECT_TRUE(IsWindowVisible(general));
    ExpectRealControls(main.general, general, desktop_->state().renderer);
    // The page lies in the tab control's display area.
    RECT area{};
    GetClientRect(tab, &area);
    // With FALSE, TCM_ADJUSTRECT shrinks the tab control's client rectangle to the display area
    // below the tabs, where the page must start.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    Rect page = PlaceOf(general);
    EXPECT_EQ(page.x, area.left);
    EXPECT_EQ(page.y, area.top);
    // Of the page size, only the width is checked, against its 352 dialog units.
    EXPECT_EQ(page.cx, DialogXToPixels(352, main.baseUnits()));

    ChooseTab(tab, 1);
    // The real selection reads 0 again until the model switches. After Deliver, both the model and
    // the real tab read 1 and the pages swap visibility.
    EXPECT_EQ(main.sheet.activeIndex(), 0) << "the renderer must not switch by itself";
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    Deliver();
    EXPECT_EQ(main.sheet.activeIndex(), 1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(IsWindowVisible(general));
    HWND advanced = Real(main.advanced);
    ASSERT_NE(advanced, nullptr);
    EXPECT_TRUE(IsWindowVisible(advanced));
    ExpectRealControls(main.advanced, advanced, desktop_->state().renderer);
}

// A dialog that records the commands it gets.
class RecordingDialog : public Dialog {
  public:
    explicit RecordingDialog(int templateId) : Dialog(templateId) {}
    std::vector<int> commands;

  protected:
    // Records only the id, ignores the notify code and does not call the base handler.
    void onCommand(int id, int notifyCode) override {
        (void)notifyCode;
        commands.push_back(id);
    }
};

TEST_F(Win32Windows, AClickOnARealButtonReachesTheModelOnlyWhileTheModelEnablesIt) {
    RecordingDialog dialog(129);  // "Edit File Name": OK, CANCEL, Browse.....
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    Deliver();
    HWND real = FindWindowW(L"TarvikWindow", L"Edit File Name");
    ASSERT_EQ(real, Real(dialog));
    HWND browse = GetDlgItem(real, 1008);
    ASSERT_NE(browse, nullptr);
    // BM_CLICK is handled inside this call, yet the command reaches the model only in Deliver.
    SendMessageW(browse, BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.commands.empty()) << "input is posted, never handled in the click";
    Deliver();
    EXPECT_EQ(dialog.commands, std::vector<int>{1008});

    dialog.enableControl(1008, false);
    EXPECT_FALSE(IsWindowEnabled(browse));
    // A click on the disabled button adds nothing. Re-enabling the model control then enables the
    // real one at once, without Deliver.
    SendMessageW(browse, BM_CLICK, 0, 0);
    Deliver();
    EXPECT_EQ(dialog.commands, std::vector<int>{1008});
    dialog.enableControl(1008, true);
    EXPECT_TRUE(IsWindowEnabled(browse));
    SendMessageW(GetDlgItem(real, 1007), BM_CLICK, 0, 0);
    Deliver();
    EXPECT_EQ(dialog.commands, (std::vector<int>{1008, 1007}));

    // The close box asks the model, which gives the dialog its cancel command.
    SendMessageW(real, WM_SYSCOMMAND, SC_CLOSE, 0);
    Deliver();
    EXPECT_EQ(dialog.commands, (std::vector<int>{1008, 1007, kIDCANCEL}));
    // The window outlives the close request because this dialog's onCommand only records the
    // command.
    EXPECT_TRUE(IsWindow(real)) << "the model decides whether the window closes";
}

TEST_F(Win32Windows, ACheckBoxTogglesOnlyThroughTheModel) {
    MainWindow main;
    ASSERT_TRUE(main.create());
    main.showWindow(kSW_SHOW);
    Deliver();
    HWND box = GetDlgItem(Real(main), 1004);  // "Launch program at system startup"
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(StyleOf(box) & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
    // The real box has the auto check box style, yet a click leaves it unchecked until Deliver
    // lets the model check it. setCheck from the model updates the real box at once.
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Deliver();
    EXPECT_TRUE(main.checkBox(1004)->isChecked());
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    main.setCheck(1004, kBST_UNCHECKED);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Win32Windows, KeysReachAPasswordFieldThatShowsOnlyTheMask) {
    Dialog dialog(150);  // "Password Check"
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    Deliver();
    HWND field = GetDlgItem(Real(dialog), 1009);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(StyleOf(field) & ES_PASSWORD);
    struct Key {
        WPARAM virtualKey;
        UINT scanCode;
        wchar_t character;
    };
    // Each key is a virtual key, its scan code and the character it types.
    const Key keys[] = {{'A', 0x1E, L'a'}, {'B', 0x30, L'b'}, {'7', 0x08, L'7'}};
    for (const Key& key : keys) {
        // The keystroke data carries a repeat count of 1 in the low word and the scan code from
        // bit 16. Key-up adds bits 30 and 31, the previous-state and transition flags.
        LPARAM data = 1 | (static_cast<LPARAM>(key.scanCode) << 16);
        SendMessageW(field, WM_KEYDOWN, key.virtualKey, data);
        SendMessageW(field, WM_CHAR, key.character, data);
        SendMessageW(field, WM_KEYUP, key.virtualKey, data | static_cast<LPARAM>(0xC0000000u));
    }
    EXPECT_EQ(dialog.dlgItemText(1009), "") << "keys are posted to the model";
    Deliver();
    EXPECT_EQ(dialog.dlgItemText(1009), "ab7");
    // The real field shows one mask character per typed key, three for "ab7".
    EXPECT_EQ(TextOf(field), "***") << "the real field never holds the password";
}

TEST_F(Win32Windows, ListsAndTheProgressBarShowTheModel) {
    MainWindow main;
    ASSERT_TRUE(main.create());
    main.showWindow(kSW_SHOW);
    Deliver();
    ListBox* list = main.general.listBox(1002);
    ASSERT_NE(list, nullptr);
    HWND real = Real(*main.general.control(1002));
    ASSERT_NE(real, nullptr);
    // The expected order shows that addString keeps the list sorted (Date before Version), while
    // insertString puts Model at index 0. setCurSel(1) then selects Date.
    list->addString("Version V3.3");
    list->addString("Date 07/09/01");
    list->insertString(0, "Model QN");
    list->setCurSel(1);
    ASSERT_EQ(SendMessageW(real, LB_GETCOUNT, 0, 0), 3);
    const char* expected[] = {"Model QN", "Date 07/09/01", "Version V3.3"};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        SendMessageW(real, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(Narrow(text), expected[i]);
    }
    EXPECT_EQ(SendMessageW(real, LB_GETCURSEL, 0, 0), 1);
    // A click selects nothing by itself: the model keeps its selection.
    SendMessageW(real, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    SendMessageW(real, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
    Deliver();
    // Whatever selection the model holds after the click, the real list shows the same.
    EXPECT_EQ(SendMessageW(real, LB_GETCURSEL, 0, 0), list->getCurSel());
    list->deleteString(0);
    EXPECT_EQ(SendMessageW(real, LB_GETCOUNT, 0, 0), 2);

    Dialog programming(138);
    ASSERT_TRUE(programming.create());
    ProgressBar* bar = programming.progressBar(1015);
    ASSERT_NE(bar, nullptr);
    bar->setRange32(0, 400);
    bar->setPos(100);
    HWND realBar = Real(*bar);
    ASSERT_NE(realBar, nullptr);
    // PBM_GETRANGE returns the low end when passed TRUE and the high end when passed FALSE, here 0
    // and 400.
    EXPECT_EQ(SendMessageW(realBar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(realBar, PBM_GETRANGE, FALSE, 0), 400);
    EXPECT_EQ(SendMessageW(realBar, PBM_GETPOS, 0, 0), 100);
    // stepIt moves the position from 100 to 110, a step of 10.
    bar->stepIt();
    EXPECT_EQ(SendMessageW(realBar, PBM_GETPOS, 0, 0), 110);
}

// A shell that restarts has forgotten every icon and broadcasts
// "TaskbarCreated": the tray adds its icon again. The shell's answer to a
// change of the icon (NIM_MODIFY) tells whether it holds it.
TEST_F(Win32Windows, TheTrayIconComesBackWhenTheShellRestarts) {
    Win32Tray& tray = desktop_->state().tray;
    TrayIconData icon;
    icon.id = 7;
    icon.iconResource = 128;
    icon.callbackMessage = WM_APP + 5;
    icon.tip = "Tarvik";
    ASSERT_TRUE(tray.add(icon));
    NOTIFYICONDATAW shell{};
    shell.cbSize = sizeof shell;
    shell.hWnd = tray.window();
    shell.uID = 1;  // the tray's one icon
    // NIM_MODIFY with no flags changes nothing but succeeds only if the shell holds an icon for
    // this window and id, so it serves as a check.
    const auto shellHoldsIcon = [&] { return Shell_NotifyIconW(NIM_MODIFY, &shell) != FALSE; };
    ASSERT_TRUE(shellHoldsIcon());
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &shell));  // the shell forgets it
    ASSERT_FALSE(shellHoldsIcon());

    // The tray puts its icon back inside this SendMessageW, since the check follows without
    // Deliver.
    SendMessageW(tray.window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(shellHoldsIcon());
    // Removing the icon from the tray also removes it from the shell.
    EXPECT_TRUE(tray.remove(icon));
    EXPECT_FALSE(shellHoldsIcon());
}

}  // namespace
}  // namespace platform
