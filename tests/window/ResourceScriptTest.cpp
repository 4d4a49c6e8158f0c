/*
 * Checks the program's registered resources against tables written out here: every dialog
 * template's caption, font, size, style bits and controls in order, a few styles the program
 * depends on, and the strings, icon and bitmaps. A second part feeds small resource scripts to
 * ParseResourceScript to check defines, NOT, quoting, comments and escapes, and the exact error
 * text for bad input. The ProgramResources fixture registers the resources before each test and
 * stops it when registration reports an error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "res/Resources.h"
#include "window/Resources.h"

namespace platform {
namespace {

using K = ControlKind;

// One control as the template must hold it, in template order; a nullptr text means the text is
// only required to be non-empty, and ids, including -1, are compared as written.
struct ExpectedControl {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
};

// child and systemMenu are compared with whether kWS_CHILD and kWS_SYSMENU are set in the
// template's style.
struct ExpectedDialog {
    int id;
    const char* caption;
    const char* font;
    int fontSize;
    int cx, cy;
    bool child;
    bool systemMenu;
    std::vector<ExpectedControl> controls;
};

// Built once on first call as a function-local static and returned by reference. The eleven
// entries must match the registered dialogs one for one, since the first test also compares their
// total count. The texts "128", "133" and "146" of the icon and picture controls are the same
// numbers StringsIconAndBitmaps loads.
const std::vector<ExpectedDialog>& expectedDialogs() {
    static const std::vector<ExpectedDialog> dialogs = {
        {100,
         "About Tarvik",
         "MS Sans Serif",
         8,
         235,
         55,
         false,
         true,
         {{-1, K::Icon, "128", 11, 17, 20, 20},
          {-1, K::Text, "Tarvik Version 1.01.06", 40, 10, 119, 8},
          {-1, K::Text, nullptr, 40, 25, 135, 8},
          {1, K::DefPushButton, "OK", 178, 7, 50, 14}}},
        {102,
         "Tarvik",
         "MS Sans Serif",
         8,
         382,
         266,
         false,
         true,
         {{1000, K::Frame, "", 7, 0, 368, 240},
          {1008, K::PushButton, "Exit", 261, 245, 50, 14},
          {1011, K::PushButton, "Help", 325, 245, 50, 14},
          {1012, K::PushButton, "OK", 196, 245, 50, 14},
          {1004, K::CheckBox, "Launch program at system startup", 7, 249, 111, 10}}},
        {107,
         "General",
         "MS Sans Serif",
         8,
         352,
         217,
         true,
         false,
         {{1001, K::PushButton, "LOAD BIOS BINARY FILE", 7, 7, 109, 20},
          {1004, K::PushButton, "SAVE ROM BIOS TO FILE", 7, 39, 109, 20},
          {1005, K::PushButton, "PROGRAM BIOS", 7, 73, 109, 20},
          {1002, K::ListBox, "", 148, 17, 190, 59},
          {1006, K::ListBox, "", 148, 104, 190, 59},
          {-1, K::GroupBox, "ROM BIOS Information", 142, 7, 203, 77},
          {-1, K::GroupBox, "NEW BIOS Information", 142, 93, 203, 77},
          {1003, K::ListBox, "", 14, 118, 115, 84},
          {-1, K::GroupBox, "Program Status", 7, 104, 128, 106},
          {1010, K::Text, nullptr, 148, 200, 197, 10},
          {-1, K::Picture, "133", 148, 172, 82, 25}}},
        {108,
         "Advanced",
         "MS Sans Serif",
         8,
         356,
         212,
         true,
         false,
         {{-1, K::Text,
           "Warning : The Verify selection in this page is for engineers only. The wrong "
           "settings can damage the BIOS in the system",
           23, 14, 296, 19},
          {-1, K::GroupBox, "Data Check", 15, 40, 154, 137},
          {-1, K::GroupBox, "Verify", 178, 40, 171, 136},
          {1004, K::CheckBox, "Force To Update All BIOS", 28, 56, 106, 18},
          {1005, K::CheckBox, "Keep DMI DATA", 45, 76, 106, 20},
          {1006, K::CheckBox, "Keep Password DATA", 45, 96, 106, 20},
          {1007, K::CheckBox, "Keep BU Code DATA", 45, 116, 106, 20},
          {1008, K::CheckBox, "Keep Boot Block", 45, 136, 106, 18},
          {1009, K::CheckBox, "Verify All", 195, 56, 106, 16},
          {1010, K::CheckBox, "Verify BIOS Size", 207, 74, 106, 16},
          {1011, K::CheckBox, "Verify Model ID", 207, 92, 106, 16},
          {1012, K::CheckBox, "Verify CheckSum", 207, 108, 106, 16},
          {1015, K::CheckBox, "Verify BIOS Release Date", 207, 124, 106, 16},
          {1013, K::CheckBox, "Execute Flash Module From New BIOS", 197, 153, 139, 16},
          {1014, K::CheckBox, "Load CMOS default when system reboot after updating new BIOS", 27,
           182, 222, 10}}},
        {129,
         "Edit File Name",
         "System",
         10,
         185,
         60,
         false,
         true,
         {{-1, K::Text, "Please Edit BIOS File Name:", 7, 7, 96, 10},
          {1005, K::Edit, "", 7, 19, 171, 14},
          {1006, K::DefPushButton, "OK", 7, 40, 43, 13},
          {1007, K::PushButton, "CANCEL", 56, 40, 45, 13},
          {1008, K::PushButton, "Browse.....", 133, 40, 45, 13}}},
        {138,
         "Programming",
         "System",
         10,
         227,
         85,
         false,
         false,
         {{-1, K::Text, "Please wait while Tarvik update your system BIOS.", 29, 13, 172, 8},
          {-1, K::Text, "Please don't POWER OFF the system !", 29, 25, 127, 8},
          {-1, K::Text, "It may take about 50 seconds.", 31, 35, 98, 8},
          {1015, K::ProgressBar, "", 7, 60, 213, 10}}},
        {140,
         "Program Successfully",
         "Arial",
         10,
         186,
         80,
         false,
         false,
         {{-1, K::Text, "The system BIOS has been updated successfully", 15, 7, 164, 8},
          {-1, K::Text, "If you want to active the new system BIOS,", 16, 16, 136, 8},
          {-1, K::Text, "you need to reboot the system.", 16, 26, 137, 11},
          {-1, K::Text, "Would you like to reboot now ?", 16, 45, 103, 8},
          {1012, K::PushButton, "Yes", 30, 59, 50, 14},
          {1013, K::PushButton, "No", 107, 59, 50, 14}}},
        {143,
         "",
         "MS Sans Serif",
         8,
         341,
         237,
         false,
         false,
         {{-1, K::Picture, "146", 0, 0, 341, 237}}},
        {150,
         "Password Check",
         "MS Sans Serif",
         8,
         186,
         68,
         false,
         true,
         {{-1, K::Text, "Please enter your BIOS setup password :", 7, 7, 130, 8},
          {1009, K::Edit, "", 7, 19, 172, 15},
          {1, K::DefPushButton, "OK", 32, 39, 50, 14},
          {2, K::PushButton, "Cancel", 105, 39, 50, 14}}},
        {152,
         "Find New BIOS",
         "System",
         10,
         205,
         55,
         false,
         true,
         {{1, K::DefPushButton, "YES", 148, 7, 50, 14},
          {2, K::PushButton, "Cancel", 148, 24, 50, 13},
          {-1, K::Text, "Tarvik has found new BIOS version on service site.", 30, 7, 97, 18},
          {-1, K::Text, "Would you like to update your system BIOS ?", 30, 24, 110, 19},
          {-1, K::Icon, "128", 7, 7, 20, 20}}},
        {153,
         "Programming",
         "System",
         10,
         227,
         63,
         false,
         false,
         {{-1, K::Text, "Please wait while Tarvik update your system BIOS.", 29, 13, 172, 8},
          {-1, K::Text, "Please don't POWER OFF the system !", 29, 25, 127, 8},
          {-1, K::Text, "It may take about 50 seconds.", 31, 35, 98, 8}}},
    };
    return dialogs;
}

class ProgramResources : public ::testing::Test {
  protected:
    // An ASSERT failing inside SetUp ends the test before its body runs, so no test reads
    // resources after a registration error.
    void SetUp() override {
        tarvik::RegisterTarvikResources();
        ASSERT_EQ(ResourceError(), "");
    }
};

TEST_F(ProgramResources, EveryTemplateHasTheControlsOfItsTable) {
    for (const ExpectedDialog& e : expectedDialogs()) {
        // Every failure below is labelled with the template id, and with the control index from
        // the inner trace.
        SCOPED_TRACE("template " + std::to_string(e.id));
        const DialogTemplate* t = FindDialogTemplate(e.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->caption, e.caption);
        EXPECT_EQ(t->fontName, e.font);
        EXPECT_EQ(t->fontSize, e.fontSize);
        EXPECT_EQ(t->cx, e.cx);
        EXPECT_EQ(t->cy, e.cy);
        EXPECT_EQ((t->style & kWS_CHILD) != 0, e.child);
        EXPECT_EQ((t->style & kWS_SYSMENU) != 0, e.systemMenu);
        // Dialogs must lack kWS_VISIBLE while each of their controls must have it, as checked
        // further down.
        EXPECT_EQ(t->style & kWS_VISIBLE, 0u) << "every window is created hidden";
        // Asserted so the index loop stays within both lists; a mismatch ends the whole test,
        // leaving later templates unchecked.
        ASSERT_EQ(t->controls.size(), e.controls.size());
        for (size_t i = 0; i < e.controls.size(); ++i) {
            const ExpectedControl& ec = e.controls[i];
            const ControlTemplate& c = t->controls[i];
            SCOPED_TRACE("control " + std::to_string(i));
            EXPECT_EQ(c.id, ec.id);
            EXPECT_EQ(c.kind, ec.kind) << ControlKindName(c.kind);
            // For entries with nullptr, such as the second text line of template 100 or control
            // 1010 of 107, any non-empty text passes.
            if (ec.text) {
                EXPECT_EQ(c.text, ec.text);
            } else {
                EXPECT_FALSE(c.text.empty());
            }
            EXPECT_EQ(c.x, ec.x);
            EXPECT_EQ(c.y, ec.y);
            EXPECT_EQ(c.cx, ec.cx);
            EXPECT_EQ(c.cy, ec.cy);
            EXPECT_NE(c.style & kWS_VISIBLE, 0u);
            EXPECT_NE(c.style & kWS_CHILD, 0u);
        }
    }
    // Fails when more dialogs are registered than the table lists, which the lookups above alone
    // would not catch.
    EXPECT_EQ(Resources().dialogs.size(), expectedDialogs().size());
}

TEST_F(ProgramResources, StylesTheProgramReliesOn) {
    // Masking with wanted and comparing with wanted requires all six bits while allowing others,
    // for each of the three list boxes of template 107.
    for (int list : {1002, 1003, 1006}) {
        const ControlTemplate* c = FindDialogTemplate(107)->control(list);
        ASSERT_NE(c, nullptr);
        uint32_t wanted = kLBS_SORT | kLBS_NOTIFY | kLBS_NOINTEGRALHEIGHT | kWS_VSCROLL |
                          kWS_TABSTOP | kWS_BORDER;
        EXPECT_EQ(c->style & wanted, wanted) << list;
    }
    // The password field needs both ES_PASSWORD and ES_AUTOHSCROLL, while the file name field of
    // 129 must scroll but not hide its text.
    const ControlTemplate* password = FindDialogTemplate(150)->control(1009);
    EXPECT_EQ(password->style & (kES_PASSWORD | kES_AUTOHSCROLL), kES_PASSWORD | kES_AUTOHSCROLL);
    const ControlTemplate* fileName = FindDialogTemplate(129)->control(1005);
    EXPECT_NE(fileName->style & kES_AUTOHSCROLL, 0u);
    EXPECT_EQ(fileName->style & kES_PASSWORD, 0u);
    // Compared as a whole masked field, so another type that merely shares some bits with
    // kSS_BLACKFRAME does not pass.
    EXPECT_EQ(FindDialogTemplate(102)->control(1000)->style & kSS_TYPEMASK, kSS_BLACKFRAME);
    EXPECT_EQ(FindDialogTemplate(102)->control(1004)->style & kBS_TYPEMASK, kBS_AUTOCHECKBOX);
    EXPECT_EQ(FindDialogTemplate(138)->control(1015)->className, "msctls_progress32");
    // "Program Successfully" has no default button; the modal frame without a
    // system menu leaves it without a close box.
    for (int id : {1012, 1013}) {
        EXPECT_EQ(FindDialogTemplate(140)->control(id)->kind, ControlKind::PushButton);
    }
    EXPECT_EQ(FindDialogTemplate(102)->style & (kWS_MINIMIZEBOX | kWS_MAXIMIZEBOX), 0u);
    EXPECT_NE(FindDialogTemplate(138)->style & kDS_CENTER, 0u);
    EXPECT_NE(FindDialogTemplate(143)->style & kDS_CENTER, 0u);
    // Compared with kWS_CAPTION rather than zero, so the check passes unless every bit of
    // kWS_CAPTION is set.
    EXPECT_NE(FindDialogTemplate(143)->style & kWS_CAPTION, kWS_CAPTION) << "no title bar";
}

TEST_F(ProgramResources, StringsIconAndBitmaps) {
    EXPECT_EQ(LoadStringResource(101), "&About Tarvik...");
    EXPECT_EQ(LoadStringResource(102), "Do you want to exit Tarvik program ?");
    EXPECT_EQ(LoadStringResource(103), "Tarvik message");
    EXPECT_EQ(LoadStringResource(104), "");

    std::span<const uint8_t> icon = LoadIconData(128);
    // At least six bytes, so the header byte checked next lies inside the span.
    ASSERT_GE(icon.size(), 6u);
    EXPECT_EQ(icon[2], 1);  // an icon directory
    for (int id : {133, 146}) {
        std::span<const uint8_t> bmp = LoadBitmapData(id);
        // Room for a 14-byte file header and a 40-byte information header.
        ASSERT_GE(bmp.size(), 54u) << id;
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // A little-endian size at bytes 2 to 5 that must equal the span's length; for 133 that is
        // 2294, bytes 0xF6 and 0x08 then two zeros. The top byte is widened to uint32_t before
        // shifting by 24.
        uint32_t fileSize = bmp[2] | bmp[3] << 8 | bmp[4] << 16 | uint32_t(bmp[5]) << 24;
        EXPECT_EQ(fileSize, bmp.size());
    }
    // The small picture of the General page: a 2280-byte bitmap behind its file header.
    EXPECT_EQ(LoadBitmapData(133).size() - 14, 2280u);
    // An id with no bitmap yields an empty span.
    EXPECT_TRUE(LoadBitmapData(999).empty());
}

// One parser input; parses is the expected result, and errorPart, when not nullptr, is the exact
// error string expected.
struct ScriptCase {
    const char* name;
    const char* script;
    bool parses;
    const char* errorPart;
};

// Each case is parsed into a fresh script; cases 0 and 1 are parsed again below to inspect what
// they produced.
TEST(ResourceScript, SyntaxAndErrors) {
    const ScriptCase cases[] = {
        {"defines, NOT and quotes",
         "#define IDD_X 7\n#define IDC_E 1005\n"
         "IDD_X DIALOGEX 1, 2, 30, 40\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION \"Say \"\"hi\"\"\"\n"
         "FONT 8, \"MS Sans Serif\", 0, 0, 0x1\n{\n"
         "  EDITTEXT IDC_E, 1, 2, 3, 4, ES_PASSWORD | NOT WS_TABSTOP\n}\n",
         true, nullptr},
        {"comments and string escapes",
         "/* block\n comment */ STRINGTABLE\nBEGIN\n 5, \"a\\tb\\n\" // trailing\nEND\n", true,
         nullptr},
        {"unknown style name", "1 DIALOG 0,0,1,1\nSTYLE WS_FANCY\nBEGIN\nEND\n", false,
         "line 2: unknown name WS_FANCY"},
        {"unterminated string", "1 DIALOG 0,0,1,1\nCAPTION \"open\nBEGIN\nEND\n", false,
         "line 2: unterminated string"},
        {"unknown control class",
         "1 DIALOG 0,0,1,1\nBEGIN\n CONTROL \"\",3,\"Slider\",0,1,2,3,4\nEND\n", false,
         "line 3: unknown control class Slider"},
        {"missing comma", "1 DIALOG 0,0,1,1\nBEGIN\n PUSHBUTTON \"x\" 3,1,2,3,4\nEND\n", false,
         "line 3: ',' expected"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceScript script;
        std::string error;
        EXPECT_EQ(ParseResourceScript(c.script, script, error), c.parses) << error;
        if (c.errorPart) {
            // Compared with the whole error text, line number included, not searched for within
            // it.
            EXPECT_EQ(error, c.errorPart);
        }
    }

    ResourceScript script;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(cases[0].script, script, error));
    // The define maps IDD_X to 7, so the dialog is keyed by 7, and IDC_E gives the control id
    // 1005.
    const DialogTemplate& d = script.dialogs.at(7);
    EXPECT_TRUE(d.extended);
    // Two quotes in a row inside a quoted string stand for one quote character.
    EXPECT_EQ(d.caption, "Say \"hi\"");
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 2);
    ASSERT_EQ(d.controls.size(), 1u);
    EXPECT_EQ(d.controls[0].id, 1005);
    EXPECT_NE(d.controls[0].style & kES_PASSWORD, 0u);
    EXPECT_EQ(d.controls[0].style & kWS_TABSTOP, 0u) << "NOT removes a default style";
    EXPECT_NE(d.controls[0].style & kWS_BORDER, 0u) << "defaults of EDITTEXT stay";

    // The same script object is parsed into again; the block comment and the trailing comment are
    // skipped, and the escapes backslash-t and backslash-n become a tab and a line break.
    ASSERT_TRUE(ParseResourceScript(cases[1].script, script, error));
    EXPECT_EQ(script.strings.at(5), "a\tb\n");
}

}  // namespace
}  // namespace platform
