// Every box that leaves the user stuck comes with its cause and what to do:
// the box keeps its text, and "Program Status" holds the cause, in whole
// lines, by the time the box shows; without that list the box carries it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "image/LoadBiosImage.h"
#include "machine/images/ImageBuilder.h"
#include "os/Files.h"
#include "tests/update/run/RunPage.h"
#include "update/PasswordCheck.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using imagebuilder::BuildImage;
using testing::RunPage;

// One scenario: act drives the page until the box appears, box is that box's exact text, and each
// entry of cause must be found in the status lines added before that box.
struct Case {
    const char* name;
    std::function<void(RunPage&)> act;
    const char* box;
    // Parts the cause holds (a path is one part); {here} is the current directory.
    std::vector<std::string> cause;
};

// The lines added to the lists before the box showed, as one text.
std::string LinesBefore(RunPage& run, const platform::ScriptedDesktop::ShownBox& box) {
    // box.linesBefore is how many lines had been added when the box showed. The loop copies that
    // many from the front of addedLines, and the second bound stops it at the end of the list if
    // the count is larger. Each line gets a trailing newline, so zero lines give an empty text.
    std::string text;
    const auto& lines = run.desktop().addedLines();
    for (size_t i = 0; i < box.linesBefore && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

class BoxCause : public testing::AreasRunTest {
  protected:
    // The ROM read and the image loaded, all checks on.
    void prepare(RunPage& run) { AreasRunTest::prepare(run, kVerifyAll, image); }

    // Built on each call so the lambdas can capture this and reach rom. Cases that pass the
    // confirmation queue an OK answer before OnProgramBios, so the run goes on to the step that
    // fails.
    std::vector<Case> cases() {
        return {
            {"load: no such file",
             [this](RunPage& run) {
                 ASSERT_TRUE(run.installRom(rom));
                 // The name and the OK click are scripted before LoadBiosImage runs, so the file
                 // dialog it opens takes them. The relative name resolves against the current
                 // directory, which is why the cause holds {here}/missing.bin.
                 run.desktop().setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField,
                                       "missing.bin");
                 run.desktop().click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
                 LoadBiosImage();
             },
             "Could not open file.",
             {"Looked for {here}/missing.bin", "Browse"}},
            {"save: no such folder",
             [this](RunPage& run) {
                 ASSERT_TRUE(run.installRom(rom));
                 // no-folder does not exist under the current directory, so the save cannot create
                 // the file, and the cause names the full path.
                 run.desktop().setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField,
                                       "no-folder/rom.bin");
                 run.desktop().click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
                 SaveRomToFile();
             },
             "Could not open file.",
             {"Could not create {here}/no-folder/rom.bin", "Choose a folder"}},
            {"signature missing",
             [this](RunPage& run) {
                 ASSERT_TRUE(run.installRom(rom));
                 // With both key options on, the load looks for a signature file beside the image.
                 // The built image loads as new.bin with none beside it, so the cause names
                 // {here}/new.bin.sig.
                 process.options.imageKeyGiven = 1;
                 process.options.imageKeyValid = 1;
                 run.loadImage(BuildImage(testing::ImageWithAreasSpec()));  // no .sig beside it
             },
             "Signature file not found !",
             {"Looked for the signature {here}/new.bin.sig", "Put the signature file"}},
            {"battery low",
             [this](RunPage& run) {
                 // With rom_flags 0x02 and checkPower on, the battery is checked. 10 % is under
                 // the 20 % the cause names, so the check fails and no confirmation shows.
                 run.machine().setMachineKey("battery_percent", "10");
                 run.machine().setMachineKey("rom_flags", "0x02");
                 process.options.checkPower = 1;
                 prepare(run);
                 OnProgramBios();
             },
             "Battery Check Error !",
             {"Battery at 10 %, at least 20 % needed.", "Connect mains power"}},
            {"password refused",
             [](RunPage& run) {
                 // Nothing is captured: the case only sets the machine and the global process
                 // options. Typing abc for setup password ab12 and pressing OK makes
                 // CheckSetupPassword refuse.
                 run.machine().setMachineKey("setup_password", "ab12");
                 process.options.checkPassword = 1;
                 ASSERT_TRUE(OpenFlashDriver());
                 run.desktop().typeText(150, 1009, "abc");
                 run.desktop().click(150, platform::IDC_OK);
                 PasswordEntry typed;
                 CheckSetupPassword(typed);
             },
             "Password Check Error !",
             {"was not given or was refused", "no try is left", "Start Tarvik again"}},
            {"driver does not open",
             [this](RunPage& run) {
                 prepare(run);
                 // The fault is set after prepare, so reading the ROM and loading the image
                 // succeed and only the open inside OnProgramBios fails.
                 run.notebook.setFaults("driver_open");
                 run.desktop().answerBox(platform::kIDOK);  // the confirmation
                 OnProgramBios();
             },
             "Device Driver Open Fail !",
             {"did not open", "Restart the notebook"}},
            {"another model's image",
             [this](RunPage& run) {
                 ASSERT_TRUE(run.installRom(rom));
                 // The verify bits are set by hand instead of through prepare, since prepare would
                 // load the fixture's image. This image carries model XY against the ROM's QN.
                 process.areaMask = kVerifyAll;
                 imagebuilder::ImageSpec spec = testing::ImageWithAreasSpec();
                 spec.modelId = "XY";
                 run.loadImage(BuildImage(spec));
                 run.desktop().answerBox(platform::kIDOK);  // the confirmation
                 OnProgramBios();
             },
             "Model ID check error !",
             {"Model ID of the ROM: QN, of the image: XY", "made for this notebook (model QN)"}},
        };
    }
};

TEST_P(BoxCause, EachBoxKeepsItsTextAndHasItsCauseInProgramStatus) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        // Clearing records after the page is built makes box.linesBefore count only lines the act
        // added, so LinesBefore reads from the act's first line.
        run.desktop().clearRecords();
        c.act(run);
        const auto& boxes = run.desktop().boxes();
        auto box = std::find_if(boxes.begin(), boxes.end(),
                                [&](const auto& b) { return b.text == c.box; });
        ASSERT_NE(box, boxes.end()) << "no box \"" << c.box << "\"";
        EXPECT_EQ(box->note, "") << "the list shows the cause";
        // A cause wraps at spaces over several list lines; read as one text.
        std::string before = LinesBefore(run, *box);
        std::replace(before.begin(), before.end(), '\n', ' ');
        for (std::string part : c.cause) {
            // Only the first {here} is replaced, 6 being its length: with current directory /w,
            // {here}/missing.bin becomes /w/missing.bin.
            if (size_t at = part.find("{here}"); at != std::string::npos)
                part.replace(at, 6, platform::CurrentDirectory());
            // Each part may sit anywhere in those lines rather than as a whole line, and lines
            // added after the box do not count.
            EXPECT_NE(before.find(part), std::string::npos)
                << "\"" << part << "\" not in the lines before the box:\n"
                << before;
        }
        for (const std::string& line : run.statusLines()) {
            EXPECT_LE(line.size(), kListLineChars) << line;
        }
        CloseFlashDriver();
    }
}

// Without "Program Status" (the start, before any window) the box carries the
// cause as its note, its text unchanged.
TEST_P(BoxCause, WithoutTheListTheBoxCarriesTheCause) {
    RunPage run(GetParam());
    // Unbinding the window leaves no Program Status list, so the box must carry the cause in its
    // note and no status line appears.
    run.windows.unbindWindow();
    run.notebook.setFaults("driver_open");
    run.desktop().clearRecords();
    ReadRom();
    ASSERT_EQ(run.desktop().boxes().size(), 1u);
    const auto& box = run.desktop().boxes()[0];
    EXPECT_EQ(box.text, "Device Driver Open Fail !");
    EXPECT_NE(box.note.find("did not open"), std::string::npos) << box.note;
    EXPECT_TRUE(run.statusLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Routes, BoxCause, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace

// Cause lines keep whole words and never pass a list line's length.
TEST(WrappedListLines, WholeWordsWithinALine) {
    // Two 40-char words joined by a space (81 chars) fit one line but three (122) do not. A
    // 150-char word after a short one goes to its own lines and, being longer than a line, is cut
    // after 99 chars with 51 left.
    const std::string word40(40, 'w');
    const std::string word150(150, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"short cause", {"short cause"}},
        {word40 + " " + word40 + " " + word40, {word40 + " " + word40, word40}},
        {"a " + word150, {"a", word150.substr(0, 99), word150.substr(99)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrappedListLines(c.text), c.lines);
    }
}

}  // namespace tarvik
