// Every dialog template opened as real Qt widgets: ids, kinds, texts and
// pixel geometry from dialog units; the property sheet with its pages and tabs.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/faces/qt/QtFixture.h"
#include "window/AccessKeys.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/PropertySheet.h"
#include "window/Resources.h"

namespace platform {
namespace {

using tarvik::testing::QtTest;

// Opens each dialog template as Qt widgets and reads them back through the fixture's probe, which
// reports each widget's class, pixel geometry, text, font and state. Expected rectangles are
// converted from dialog units with the base units of the template's own font, so a control that
// lands anywhere else fails. The property sheet test sends tab clicks and page keys through the
// probe. It checks that the shown page changes only after Deliver dispatches the posted model
// messages, and its key cases depend on the order they run in.
class QtTemplates : public QtTest {};

// The Qt widget class that shows each kind of control.
std::string WidgetClassOf(ControlKind kind) {
    // Both push-button kinds map to one widget class. Text, Icon, Picture and any kind not listed
    // fall back to QLabel, so a new kind is expected as a label until it gets its own case.
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return "QPushButton";
        case ControlKind::CheckBox:
            return "QCheckBox";
        case ControlKind::GroupBox:
            return "QGroupBox";
        case ControlKind::Edit:
            return "QLineEdit";
        case ControlKind::ListBox:
            return "QListWidget";
        case ControlKind::ProgressBar:
            return "QProgressBar";
        case ControlKind::Frame:
            return "QFrame";
        default:
            return "QLabel";
    }
}

// Checks every control of the dialog against its template.
void ExpectControlsMatchTemplate(QtProbe& probe, Dialog& dialog) {
    const DialogTemplate* t = dialog.dialogTemplate();
    ASSERT_NE(t, nullptr);
    BaseUnits units = BaseUnitsForFont(t->fontName, t->fontSize);
    // Controls are matched by position, the dialog's i-th with the template's i-th, so the counts
    // must agree before indexing.
    ASSERT_EQ(dialog.controls().size(), t->controls.size());
    for (size_t i = 0; i < t->controls.size(); ++i) {
        const ControlTemplate& ct = t->controls[i];
        Control& control = *dialog.controls()[i];
        SCOPED_TRACE("dialog " + std::to_string(t->id) + " control " + std::to_string(ct.id) +
                     " \"" + ct.text + "\"");
        EXPECT_EQ(control.controlId(), ct.id);
        std::optional<RenderedView> view = probe.view(control);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->widgetClass, WidgetClassOf(ct.kind));
        Rect expected = DialogRectToPixels({ct.x, ct.y, ct.cx, ct.cy}, units);
        // Icons and pictures keep the template's x and y but take width and height from the
        // pixmap, so an empty pixmap is rejected first.
        if (ct.kind == ControlKind::Icon || ct.kind == ControlKind::Picture) {
            // An image keeps its own size at the template's position.
            ASSERT_GT(view->pixmapWidth, 0);
            expected.cx = view->pixmapWidth;
            expected.cy = view->pixmapHeight;
        }
        EXPECT_EQ(view->geometry, expected);
        bool hasText = ct.kind == ControlKind::PushButton ||
                       ct.kind == ControlKind::DefPushButton || ct.kind == ControlKind::CheckBox ||
                       ct.kind == ControlKind::GroupBox || ct.kind == ControlKind::Text;
        // Only buttons and check boxes carry an access letter; group boxes and plain text must
        // equal the template text unchanged.
        const bool takesKey = ct.kind == ControlKind::PushButton ||
                              ct.kind == ControlKind::DefPushButton ||
                              ct.kind == ControlKind::CheckBox;
        if (takesKey) {
            // The template's text with its access letter marked, nothing else changed.
            EXPECT_EQ(view->text, LabelWithAccessKey(control));
            // Removing the first '&' must give back the template text exactly; a label with no
            // marker fails the check below.
            std::string unmarked = view->text;
            const size_t marker = unmarked.find('&');
            ASSERT_NE(marker, std::string::npos) << view->text;
            unmarked.erase(marker, 1);
            EXPECT_EQ(unmarked, ct.text);
        } else if (hasText) {
            EXPECT_EQ(view->text, ct.text);
        }
        // The default flag is checked only for the two push-button kinds: a DefPushButton must be
        // default and a PushButton must not.
        if (ct.kind == ControlKind::DefPushButton || ct.kind == ControlKind::PushButton) {
            EXPECT_EQ(view->isDefault, ct.kind == ControlKind::DefPushButton);
        }
        EXPECT_TRUE(view->textFits)
            << "text cut off in " << view->geometry.cx << "x" << view->geometry.cy << " pixels";
        EXPECT_TRUE(view->visible);
        EXPECT_EQ(view->enabled, control.isEnabled());
    }
}

TEST_F(QtTemplates, EveryTopLevelTemplateShowsItsControlsWhereItsDialogUnitsSay) {
    // Counts the top-level templates actually opened. The final check pins their number, so adding
    // or removing a top-level template changes it.
    int checked = 0;
    for (const auto& [id, t] : Resources().dialogs) {
        if (t.style & kWS_CHILD) continue;  // pages: see the property sheet test
        SCOPED_TRACE("dialog " + std::to_string(id));
        // Each dialog is created, shown and delivered before it is probed, so queued model
        // messages and paints have reached the widgets.
        Dialog dialog(id);
        ASSERT_TRUE(dialog.create());
        dialog.showWindow(kSW_SHOW);
        Deliver();
        std::optional<RenderedView> view = probe().view(dialog);
        ASSERT_TRUE(view.has_value());
        BaseUnits units = BaseUnitsForFont(t.fontName, t.fontSize);
        // Only the window's size is compared with the template, not its position.
        EXPECT_EQ(view->geometry.cx, DialogXToPixels(t.cx, units));
        EXPECT_EQ(view->geometry.cy, DialogYToPixels(t.cy, units));
        EXPECT_EQ(view->text, t.caption);
        EXPECT_EQ(view->closeBox, (t.style & kWS_SYSMENU) != 0);
        EXPECT_TRUE(view->visible);
        EXPECT_GT(view->fontPixelSize, 0);
        ExpectControlsMatchTemplate(probe(), dialog);
        ++checked;
    }
    EXPECT_EQ(checked, 9);
}

TEST_F(QtTemplates, DialogFontsFollowTheirTemplates) {
    // "MS Sans Serif" 8 (6 x 13) and "System" 10 (8 x 16) stand-ins differ in size.
    Dialog small(100);
    // Neither dialog is shown; creating it is enough for the probe to report its font. The second
    // template's font must come out larger than the first's, and each stays within its bound.
    Dialog large(129);
    ASSERT_TRUE(small.create());
    ASSERT_TRUE(large.create());
    std::optional<RenderedView> a = probe().view(small);
    std::optional<RenderedView> b = probe().view(large);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->fontFamily, "DejaVu Sans Condensed");
    EXPECT_LE(a->fontPixelSize, 13);
    EXPECT_GT(b->fontPixelSize, a->fontPixelSize);
    EXPECT_LE(b->fontPixelSize, 16);
}

// Hosts a property sheet of pages 107 and 108 on template 102; both sheet tests below use it.
class HostDialog : public Dialog {
  public:
    HostDialog() : Dialog(102) {}
    PropertySheetWindow sheet;
    PropertyPage general{107};
    PropertyPage advanced{108};

  protected:
    bool onInitDialog() override {
        // The base handler runs first. The sheet is then created on the rectangle of control 1000,
        // which the test converts from dialog units to pixels to check where the sheet lies.
        Dialog::onInitDialog();
        sheet.addPage(general);
        sheet.addPage(advanced);
        Control* frame = control(1000);
        sheet.create(*this, frame->rect(), kWS_VISIBLE | kWS_TABSTOP, kWS_EX_CONTROLPARENT);
        return true;
    }
};

TEST_F(QtTemplates, PropertySheetShowsPagesBehindTabsAndSwitchesThroughTheModel) {
    HostDialog host;
    ASSERT_TRUE(host.create());
    host.showWindow(kSW_SHOW);
    Deliver();
    std::optional<RenderedView> sheet = probe().view(host.sheet);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->tabs, (std::vector<std::string>{"General", "Advanced"}));
    EXPECT_EQ(sheet->currentTab, 0);
    EXPECT_EQ(sheet->geometry, DialogRectToPixels(host.control(1000)->rect(), host.baseUnits()));

    std::optional<RenderedView> general = probe().view(host.general);
    ASSERT_TRUE(general.has_value());
    EXPECT_TRUE(general->visible);
    // The page's pixel size follows 352 by 217 dialog units in the host's base units.
    EXPECT_EQ(general->geometry.cx, DialogXToPixels(352, host.baseUnits()));
    EXPECT_EQ(general->geometry.cy, DialogYToPixels(217, host.baseUnits()));
    // The page lies inside the sheet.
    EXPECT_LE(general->geometry.x + general->geometry.cx, sheet->geometry.cx);
    EXPECT_LE(general->geometry.y + general->geometry.cy, sheet->geometry.cy);
    ExpectControlsMatchTemplate(probe(), host.general);

    // A click on the second tab asks the model, which switches the page.
    ASSERT_TRUE(probe().clickTab(host.sheet, 1));
    // clickTab only reports the click, so the index and the shown tab stay 0. After Deliver both
    // become 1 and the two pages swap visibility.
    EXPECT_EQ(host.sheet.activeIndex(), 0) << "the renderer must not switch by itself";
    EXPECT_EQ(probe().view(host.sheet)->currentTab, 0);
    Deliver();
    EXPECT_EQ(host.sheet.activeIndex(), 1);
    EXPECT_EQ(probe().view(host.sheet)->currentTab, 1);
    EXPECT_FALSE(probe().view(host.general)->visible);
    EXPECT_TRUE(probe().view(host.advanced)->visible);
    ExpectControlsMatchTemplate(probe(), host.advanced);

    // Ctrl+Tab and Ctrl+Shift+Tab, from a control of a page or from the
    // window, go round the pages through the model.
    struct KeyCase {
        Window* target;
        bool forward;
        int page;
    };
    // The cases run in order from page 1, where the click left the sheet. Forward from 1 wraps to
    // 0, forward from 0 gives 1, backward from 1 gives 0, and backward from 0 wraps to 1, so
    // reordering them changes every expected page.
    const KeyCase keys[] = {{host.advanced.control(1004), true, 0},
                            {host.general.control(1001), true, 1},
                            {&host, false, 0},
                            {&host, false, 1}};
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.page);
        ASSERT_NE(k.target, nullptr);
        // Recording the index before the key shows that nothing switched before Deliver.
        const int before = host.sheet.activeIndex();
        ASSERT_TRUE(probe().pageKey(*k.target, k.forward));
        EXPECT_EQ(host.sheet.activeIndex(), before) << "the renderer must not switch by itself";
        Deliver();
        EXPECT_EQ(host.sheet.activeIndex(), k.page);
        EXPECT_EQ(probe().view(host.sheet)->currentTab, k.page);
    }
}

TEST_F(QtTemplates, GroupBoxesNeverHideTheListsTheyFrame) {
    HostDialog host;
    ASSERT_TRUE(host.create());
    host.showWindow(kSW_SHOW);
    Deliver();
    std::optional<RenderedView> top = probe().view(host);
    ASSERT_TRUE(top.has_value());
    std::set<int> hit;
    // Samples the topmost window on a 3-pixel grid over the host's client size. A group box must
    // never be the one found there.
    for (int y = 0; y < top->geometry.cy; y += 3) {
        for (int x = 0; x < top->geometry.cx; x += 3) {
            auto* control = dynamic_cast<Control*>(probe().windowAt(host, x, y));
            if (control) hit.insert(control->controlId());
            EXPECT_FALSE(control && control->kind() == ControlKind::GroupBox) << x << "," << y;
        }
    }
    // Each of lists 1002, 1003 and 1006 must be found at some sample point; the set holds each id
    // at most once, so the count is 1 or 0.
    for (int list : {1002, 1003, 1006}) EXPECT_EQ(hit.count(list), 1u) << list;
}

}  // namespace
}  // namespace platform
