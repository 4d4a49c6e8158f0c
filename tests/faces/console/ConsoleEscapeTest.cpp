// Texts from images, files and servers on the console: shown as text, never as
// terminal commands or as lines of their own.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProcessState.h"
#include "faces/console/ConsoleDesktop.h"
#include "faces/console/ConsoleEscape.h"
#include "image/LoadBiosImage.h"
#include "machine/images/ImageBuilder.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/FakeGeneralPage.h"
#include "tests/window/WindowFixture.h"
#include "window/Dialog.h"
#include "window/ListBox.h"
#include "window/MessageBox.h"

namespace platform {
namespace {

TEST(ConsoleEscapeTest, ControlBytesAndBrokenUtf8AreWrittenAsHex) {
    struct Case {
        std::string text;
        std::string line;
        std::string boxText;
    };
    const Case cases[] = {
        {"V3.3", "V3.3", "V3.3"},
        {"\x1b]0;owned\x07V3.3", "\\x1b]0;owned\\x07V3.3", "\\x1b]0;owned\\x07V3.3"},
        {"a\r\nb", "a\\x0d\\x0ab", "a\\x0d\nb"},
        {"a\tb\x7f", "a\\x09b\\x7f", "a\tb\\x7f"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {"\x9b"
         "31m",
         "\\x9b31m", "\\x9b31m"},  // a lone C1 byte
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m", "\\xc2\\x9b31m"},  // C1 written in UTF-8
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},           // well-formed text stays
        {"\xc3", "\\xc3", "\\xc3"},                              // cut short
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf", "\\xe0\\x80\\xaf"},  // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},  // surrogate
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80", "\\xf5\\x80\\x80\\x80"},
        {"back\\slash", "back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(EscapeConsoleLine(c.text), c.line);
        EXPECT_EQ(EscapeConsoleBoxText(c.text), c.boxText);
    }
}

// Characters that reorder or hide text: escaped byte by byte like control
// bytes; their printable neighbours stay.
TEST(ConsoleEscapeTest, InvisibleFormatCharactersAreWrittenAsHex) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"right-to-left override U+202E", "exe.\xe2\x80\xaetxt", "exe.\\xe2\\x80\\xaetxt"},
        {"left-to-right embedding U+202A",
         "\xe2\x80\xaa"
         "a",
         "\\xe2\\x80\\xaaa"},
        {"pop directional formatting U+202C", "\xe2\x80\xac", "\\xe2\\x80\\xac"},
        {"left-to-right isolate U+2066", "\xe2\x81\xa6", "\\xe2\\x81\\xa6"},
        {"pop directional isolate U+2069", "\xe2\x81\xa9", "\\xe2\\x81\\xa9"},
        {"left-to-right mark U+200E", "\xe2\x80\x8e", "\\xe2\\x80\\x8e"},
        {"right-to-left mark U+200F", "\xe2\x80\x8f", "\\xe2\\x80\\x8f"},
        {"zero width space U+200B", "V3\xe2\x80\x8b.3", "V3\\xe2\\x80\\x8b.3"},
        {"byte order mark U+FEFF",
         "\xef\xbb\xbf"
         "V3.3",
         "\\xef\\xbb\\xbfV3.3"},
        {"line separator U+2028",
         "a\xe2\x80\xa8"
         "b",
         "a\\xe2\\x80\\xa8"
         "b"},
        {"soft hyphen U+00AD",
         "a\xc2\xad"
         "b",
         "a\\xc2\\xad"
         "b"},
        {"tag character U+E0041", "\xf3\xa0\x81\x81", "\\xf3\\xa0\\x81\\x81"},
        // Their neighbours in the code table are printable.
        {"hyphen U+2010", "\xe2\x80\x90", "\xe2\x80\x90"},
        {"narrow no-break space U+202F", "\xe2\x80\xaf", "\xe2\x80\xaf"},
        {"exclamation question U+2049", "\xe2\x81\x89", "\xe2\x81\x89"},
        {"superscript zero U+2070", "\xe2\x81\xb0", "\xe2\x81\xb0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeConsoleLine(c.text), c.shown);
        EXPECT_EQ(EscapeConsoleBoxText(c.text), c.shown);
    }
}

class ConsoleTexts : public tarvik::testing::WindowTest {
  protected:
    void useInput(const std::string& text) {
        in_.clear();
        in_.str(text);
        console_ = std::make_unique<ConsoleDesktop>(in_, out_);
        SetDesktop(console_.get());
    }
    void TearDown() override {
        SetDesktop(&desktop());
        WindowTest::TearDown();
    }
    std::string output() const { return out_.str(); }

    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<ConsoleDesktop> console_;
};

// The fake General page with its status and new-image lines in the lists of a
// created page window, where the console shows them.
class PageOnDialog : public tarvik::testing::FakeGeneralPage {
  public:
    explicit PageOnDialog(Dialog& window) : dialog_(window) {}
    void appendStatusLine(std::string_view text) override {
        ListBox* list = dialog_.listBox(1003);
        const int n = list->getCount();
        list->insertString(n, tarvik::ListLine(text));
        list->setCurSel(n);
    }
    void fillNewImageList(const std::vector<std::string>& lines) override {
        ListBox* list = dialog_.listBox(1006);
        list->resetContent();
        for (const std::string& line : lines) list->addString(tarvik::ListLine(line));
    }

  private:
    Dialog& dialog_;
};

// A serial text with CR LF and a forged status line, and a version text that
// sets the terminal's title, as the General page lists them.
TEST_F(ConsoleTexts, ImageTextsInListsStayOnTheirOwnLine) {
    useInput("");
    Dialog page(107);
    ASSERT_TRUE(page.create());
    page.listBox(1006)->addString("BIOS Version   : V3.3\x1b]0;owned\x07");
    page.listBox(1006)->addString(
        "BIOS Serial No : NB4QN\r\n[Program Status] Program BIOS OK !!!!!!");
    EXPECT_EQ(output(),
              "[NEW BIOS Information] BIOS Version   : V3.3\\x1b]0;owned\\x07\n"
              "[NEW BIOS Information] BIOS Serial No : NB4QN\\x0d\\x0a[Program Status] Program "
              "BIOS OK !!!!!!\n");
    EXPECT_EQ(output().find('\x1b'), std::string::npos);
}

TEST_F(ConsoleTexts, BoxesAndDialogsShowEscapedTexts) {
    useInput("\n\n");
    ShowMessageBox(nullptr, "Could not open\x1b[2J file.\nSecond line", "Cap\r\ntion", kMB_OK);
    EXPECT_EQ(output(),
              "Cap\\x0d\\x0ation\nCould not open\\x1b[2J file.\nSecond line\n[OK]  (Enter: OK)\n");

    // "Edit File Name" showing a name with an escape sequence in its field.
    out_.str("");
    Dialog dialog(129);
    ASSERT_TRUE(dialog.create());
    dialog.setText(
        "Edit \x1b"
        "File Name");
    dialog.setDlgItemText(1005, "bios\x1b[31m.bin");
    dialog.showWindow(kSW_SHOWNORMAL);
    console_->waitForInput(WaitContext{&dialog, std::nullopt});
    const std::string out = output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_NE(out.find("== Edit \\x1bFile Name ==\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Field: bios\\x1b[31m.bin\n"), std::string::npos) << out;
}

// An image whose version text sets the terminal's title and whose serial text
// holds CR LF and a forged status line, loaded onto the General page.
TEST_F(ConsoleTexts, ImageTextsOfALoadedFileStayText) {
    tarvik::imagebuilder::ImageSpec spec = tarvik::imagebuilder::DemoImageSpec();
    spec.version = "V3.3\x1b]0;owned\x07";
    spec.serial = "NB4QN\r\n[Program Status] Program BIOS OK !!!!!!";
    const std::vector<uint8_t> image = tarvik::imagebuilder::BuildImage(spec);
    ASSERT_FALSE(image.empty());
    machine_.writeFile("forged.bin", std::string(image.begin(), image.end()));
    tarvik::process.romImage.length = static_cast<uint32_t>(image.size());

    useInput("");
    Dialog page(107);
    ASSERT_TRUE(page.create());
    PageOnDialog general(page);
    general.dialog.answer("forged.bin");
    tarvik::LoadBiosImage(general);

    const std::string out = output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    EXPECT_NE(out.find("BIOS Version   : V3.3\\x1b]0;owned\\x07\n"), std::string::npos) << out;
    EXPECT_NE(out.find("BIOS Serial No : NB4QN\\x0d\\x0a[Program Status] Program BIOS OK"),
              std::string::npos)
        << out;
    // No line of its own says the update succeeded.
    EXPECT_EQ(out.find("\n[Program Status] Program BIOS OK"), std::string::npos) << out;
}

// "Find New BIOS" asked twice with the same image: printed both times.
TEST_F(ConsoleTexts, EveryRunOfADialogIsPrinted) {
    useInput("cancel\ncancel\n");
    const std::string heading = "== Find New BIOS ==";
    for (int run = 0; run < 2; ++run) {
        Dialog offer(152);
        EXPECT_EQ(offer.doModal(), kIDCANCEL);
    }
    const std::string out = output();
    const size_t first = out.find(heading);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(heading, first + heading.size()), std::string::npos) << out;
    EXPECT_NE(out.find("Would you like to update your system BIOS ?", first + heading.size()),
              std::string::npos);
}

}  // namespace
}  // namespace platform
