/*
 * Drives OnProgramBios, the run that writes a loaded image into the flash ROM, on each route. The
 * fixture's prepare reads the ROM and loads the image with the size, model and checksum checks
 * plus any keep bits. Each test then scripts box answers, faults or desktop actions and starts the
 * run. It compares the boxes shown in order, the status lines, the dialog templates shown, the ROM
 * file and whether the channel is closed. The kept areas come from the old ROM, and a successful
 * run drops the loaded image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "machine/images/ImageBuilder.h"
#include "os/Device.h"
#include "tests/update/run/RunPage.h"
#include "update/ProgramRun.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik {
namespace {

using imagebuilder::BuildImage;
using imagebuilder::ImageSpec;
using testing::AreaPlace;
using testing::kRoutes;
using testing::RouteCase;
using testing::RunPage;

// Exact text of the OK/Cancel confirmation, compared whole, trailing tabs included.
constexpr char kConfirmation[] =
    "The current BIOS will be replace by another one.\n\nChoosing the wrong BIOS file may damage "
    "the system \nand render it inoperable \n\nAnd, you had better close all other application "
    "\nwhile updating system BIOS.\n\nAre you sure to update BIOS ?\n\t\t\t\t";
constexpr char kLoaded[] = "Loading BIOS binary file OK !!!";
// The line shown after loading the 524288-byte image; the size case shows a changed size, 589824,
// in the same form.
constexpr char kNewFile[] = "File: new.bin, 524288 bytes";
constexpr uint32_t kVerifyAll = kVerifySize | kVerifyModelId | kVerifyChecksum;

struct Box {
    std::string text;
    std::string caption;
};

// Keeps text and caption only; owner and type are checked on desktop().boxes() where they matter.
std::vector<Box> BoxesShown(RunPage& run) {
    std::vector<Box> boxes;
    for (const auto& b : run.desktop().boxes()) boxes.push_back({b.text, b.caption});
    return boxes;
}

// The count is asserted first so the loop never indexes past the shorter list. Order counts: each
// box is compared with the one at its position.
void ExpectBoxes(RunPage& run, const std::vector<Box>& expected) {
    const std::vector<Box> shown = BoxesShown(run);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].caption, expected[i].caption);
    }
}

// Copies place.size bytes at the same offset; both vectors must hold at least offset + size bytes.
void CopyPlace(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, AreaPlace place) {
    std::copy_n(from.begin() + place.offset, place.size, to.begin() + place.offset);
}

bool ChannelClosed() { return process.flashDeviceHandle == platform::kINVALID_HANDLE_VALUE; }

class ProgramRun : public testing::AreasRunTest {
  protected:
    // A page with the ROM read and the image loaded, all checks on.
    void prepare(RunPage& run, uint32_t keepBits = 0) {
        // keepBits are ORed onto kVerifyAll, so every run still does all three checks.
        AreasRunTest::prepare(run, kVerifyAll | keepBits, image);
    }
};

TEST_P(ProgramRun, RomHoldsTheImageWithTheKeptAreasOfTheOldRom) {
    struct Case {
        const char* name;
        uint32_t keepBits;
        std::vector<AreaPlace> kept;
        bool bootBlock;
    };
    const Case cases[] = {
        {"nothing kept", 0, {}, false},
        {"DMI", kKeepDmi, {testing::kDmiPlace}, false},
        {"BU code", kKeepBuCode, {testing::kBuCodePlace}, false},
        {"password", kKeepPassword, {testing::kPasswordPlace, testing::kScPlace}, false},
        {"boot block", kKeepBootBlock, {}, true},
        {"everything",
         kKeepDmi | kKeepBuCode | kKeepPassword | kKeepBootBlock,
         {testing::kDmiPlace, testing::kBuCodePlace, testing::kPasswordPlace, testing::kScPlace},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        prepare(run, c.keepBits);
        // The expected ROM is the image with each kept place taken from the old ROM; password
        // keeps two places. The boot block is the ROM's last kBootBlockBytes: for a 524288-byte
        // ROM, start is 524288 minus that count.
        std::vector<uint8_t> expected = image;
        for (AreaPlace place : c.kept) CopyPlace(expected, rom, place);
        if (c.bootBlock) {
            const uint32_t start = static_cast<uint32_t>(rom.size()) - testing::kBootBlockBytes;
            CopyPlace(expected, rom, {start, testing::kBootBlockBytes});
        }
        // Guards the data: if the old ROM matched the image in a kept place, the case would pass
        // without proving anything was kept.
        ASSERT_NE(expected == image, c.bootBlock || !c.kept.empty()) << "the case keeps nothing";

        run.programAnsweringSuccess();
        EXPECT_TRUE(run.romFile() == expected);
        EXPECT_EQ(run.statusLines().back(), "Program BIOS OK !!!!!!");
    }
}

TEST_P(ProgramRun, SuccessReportsShowsTheNewRomAndDropsTheImage) {
    RunPage run(GetParam());
    prepare(run);
    run.programAnsweringSuccess();

    // A successful run shows only the confirmation, owned by the page with OK and Cancel. The
    // progress dialog is 138 or 153 by route, followed by 140, and the progress window is hidden
    // afterwards.
    ExpectBoxes(run, {{kConfirmation, "Warning"}});
    const auto& confirmation = run.desktop().boxes()[0];
    EXPECT_EQ(confirmation.owner, &run.page);
    EXPECT_EQ(confirmation.type, static_cast<unsigned>(platform::kMB_OKCANCEL));
    EXPECT_EQ(run.statusLines(),
              (std::vector<std::string>{kLoaded, kNewFile, "Programming.........",
                                        "Program BIOS OK !!!!!!"}));
    const int progressTemplate = GetParam().nt ? 138 : 153;
    EXPECT_EQ(run.shownTemplates(), (std::vector<int>{progressTemplate, 140}));
    EXPECT_FALSE(run.windows.progressWindow()->isVisible());
    EXPECT_TRUE(run.desktop().dryCancels().empty());
    EXPECT_TRUE(run.desktop().unmetActions().empty());

    // List 1002 shows the version read back from the new ROM. The image is dropped everywhere:
    // length zero, data null, buffer gone and list 1006 emptied, with the channel closed and the
    // run over.
    const auto& romLines = run.list(1002).lines();
    EXPECT_NE(std::find(romLines.begin(), romLines.end(), "BIOS Version   :  V3.3"),
              romLines.end());
    EXPECT_EQ(process.romImage.version, "V3.3");
    EXPECT_EQ(process.newImage.length, 0u);
    EXPECT_EQ(process.newImage.data, nullptr);
    EXPECT_FALSE(process.imageBuffer.exists());
    EXPECT_EQ(run.list(1006).getCount(), 0);
    EXPECT_TRUE(ChannelClosed());
    EXPECT_TRUE(run.restartLog().empty());
    EXPECT_FALSE(ProgramRunInProgress());

    // Without a new load the next press ends in the size check.
    run.desktop().clearRecords();
    const std::vector<uint8_t> programmed = run.romFile();
    // Both the confirmation and the size box show. The size line goes on top of the four lines
    // kept, making five, and the ROM keeps the programmed bytes.
    OnProgramBios();
    ExpectBoxes(run, {{kConfirmation, "Warning"}, {"File size error !", "BIOS Check"}});
    EXPECT_TRUE(run.romFile() == programmed);
    EXPECT_EQ(run.statusLines().size(), 5u);
    EXPECT_EQ(run.statusLines().front(), "File size is zero !!") << "inserted at the top line";
}

TEST_P(ProgramRun, BatteryCheck) {
    struct Case {
        const char* name;
        const char* percent;
        const char* flag;
        const char* romFlags;
        int32_t checkPower;
        const char* powerStatus;
        const char* acLine;
        const char* cause;  // the line beside "Battery Check Error !"; null: the check passes
    };
    const std::string charge = " Connect mains power and charge the battery, then program again.";
    const std::string at19 = "Battery at 19 %, at least 20 % needed." + charge;
    const std::string unknown = "Battery level unknown." + charge;
    const std::string critical = "Battery at 50 % but critical." + charge;
    const std::string unreported = "The notebook does not report its battery." + charge;
    // 19 % fails even on mains, and 20 % passes. 255 reads as unknown. At 50 %, battery_flag 4
    // fails while 12 passes. 128 gives no battery, and power_status 0 gives no report. rom_flags
    // 0x00 or checkPower 0 skips the check even at 5 %.
    const Case cases[] = {
        {"19 %", "19", "1", "0x02", 1, "1", "0", at19.c_str()},
        {"19 % on mains", "19", "1", "0x02", 1, "1", "1", at19.c_str()},
        {"20 %", "20", "1", "0x02", 1, "1", "0", nullptr},
        {"charge unknown", "255", "1", "0x02", 1, "1", "0", unknown.c_str()},
        {"critical and charging", "50", "12", "0x02", 1, "1", "0", nullptr},
        {"critical", "50", "4", "0x02", 1, "1", "0", critical.c_str()},
        {"no battery", "100", "128", "0x02", 1, "1", "0",
         "No battery found. Put the battery in, connect mains power, then program again."},
        {"no power status", "100", "1", "0x02", 1, "0", "1", unreported.c_str()},
        {"ROM without the power flag", "5", "4", "0x00", 1, "1", "0", nullptr},
        {"check switched off", "5", "4", "0x02", 0, "1", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        run.machine().setMachineKey("battery_percent", c.percent);
        run.machine().setMachineKey("battery_flag", c.flag);
        run.machine().setMachineKey("rom_flags", c.romFlags);
        run.machine().setMachineKey("power_status", c.powerStatus);
        run.machine().setMachineKey("ac_line", c.acLine);
        process.options.checkPower = c.checkPower;
        prepare(run);
        // A Cancel answer ends a passing run at the confirmation, so in every case the ROM stays
        // unchanged. When the check fails, no confirmation shows and the answer is unused.
        run.desktop().answerBox(platform::kIDCANCEL);  // the confirmation, if it comes
        OnProgramBios();
        std::vector<std::string> lines{kLoaded, kNewFile};
        if (c.cause) {
            ExpectBoxes(run, {{"Battery Check Error !", "Check Power"}});
            EXPECT_EQ(run.desktop().boxes()[0].owner, &run.page);
            EXPECT_EQ(run.desktop().boxes()[0].type, static_cast<unsigned>(platform::kMB_OK));
            // The cause is expected in list lines as WrappedListLines cuts it, after the two load
            // lines.
            for (const std::string& line : WrappedListLines(c.cause)) lines.push_back(line);
        } else {
            ExpectBoxes(run, {{kConfirmation, "Warning"}});
        }
        EXPECT_EQ(run.statusLines(), lines);
        EXPECT_TRUE(run.romFile() == rom);
    }
}

TEST_P(ProgramRun, CancelAtTheConfirmationLeavesOnlyTheCopiedAreas) {
    RunPage run(GetParam());
    prepare(run, kKeepPassword);
    // The fault turns any attempt to open the driver into a box, so seeing only the confirmation
    // proves Cancel stops before the open.
    run.notebook.setFaults("driver_open");  // an attempt to open would show a box
    run.desktop().answerBox(platform::kIDCANCEL);
    OnProgramBios();
    ExpectBoxes(run, {{kConfirmation, "Warning"}});
    EXPECT_EQ(run.statusLines(), (std::vector<std::string>{kLoaded, kNewFile}));
    EXPECT_TRUE(ChannelClosed());
    EXPECT_TRUE(run.romFile() == rom);
    // The ROM's password area is already in newImage, so the keep copy happens before the
    // question, while the ROM itself is left untouched.
    const AreaPlace place = testing::kPasswordPlace;
    EXPECT_TRUE(std::equal(rom.begin() + place.offset, rom.begin() + place.offset + place.size,
                           process.newImage.data + place.offset))
        << "the kept areas were copied before the question";
    EXPECT_EQ(run.shownTemplates(), std::vector<int>{});
}

TEST_P(ProgramRun, VerificationRefusals) {
    struct Case {
        const char* name;
        void (*change)(ImageSpec&);
        bool load;
        std::vector<Box> verifyBoxes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing loaded",
         nullptr,
         false,
         {{"File size error !", "BIOS Check"}},
         {"File size is zero !!"}},
        {"size",
         [](ImageSpec& s) { s.size = 0x90000; },
         true,
         {{"File size compare error !", "BIOS Check"}},
         {"File size is mismatch !!", kLoaded, "File: new.bin, 589824 bytes",
          "Not a BIOS image: 589824 bytes, the ROM 524288"}},
        {"older release declined",
         [](ImageSpec& s) {
             // An older release with matching serial text draws the release-date question instead
             // of a refusal; its Cancel answer ends the run.
             s.releaseDate = "01/02/01";
             s.serial = imagebuilder::SerialText("QN", "010102");
         },
         true,
         {{"The current BIOS is newer than your binary file\n\nAre you sure to update BIOS with "
           "the older one?\n\t\t\t\t",
           "Warning"}},
         {kLoaded, kNewFile}},
        {"model ID",
         [](ImageSpec& s) { s.modelId = "XY"; },
         true,
         {{"Model ID check error !", "BIOS Check"}},
         {kLoaded, kNewFile,
          "Model ID of the ROM: QN, of the image: XY. Load the BIOS image made for this notebook "
          "(model QN).",
          "Model ID Mismatch !!"}},
        {"checksum",
         [](ImageSpec& s) { s.checksum = 0x7401; },
         true,
         {{"CheckSum check error !", "BIOS Check"}},
         {kLoaded, kNewFile, "CheckSum check error !!"}},
        {"F segment",
         [](ImageSpec& s) { s.fSegment.reset(); },
         true,
         {{"BIOS F-segment check error !", "BIOS Check"}},
         {kLoaded, kNewFile, "Not a BIOS image: no F segment", "Can't find BIOS Signature !!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        ASSERT_TRUE(run.installRom(rom));
        // Sets the verify bits without prepare so a changed image, or none, is loaded. Records are
        // cleared after the load, yet the load's status lines stay in the list.
        process.areaMask = kVerifyAll;
        if (c.load) {
            ImageSpec spec = testing::ImageWithAreasSpec();
            c.change(spec);
            run.loadImage(BuildImage(spec));
        }
        run.desktop().clearRecords();
        run.notebook.setFaults("driver_open");
        // Answers are used in order, and verification comes after the confirmation. With the
        // driver_open fault, any case that got past verification would show an extra box, so the
        // exact box lists also prove the run stopped there.
        run.desktop().answerBox(platform::kIDOK);      // the confirmation
        run.desktop().answerBox(platform::kIDCANCEL);  // the release-date question
        OnProgramBios();
        std::vector<Box> expected{{kConfirmation, "Warning"}};
        expected.insert(expected.end(), c.verifyBoxes.begin(), c.verifyBoxes.end());
        ExpectBoxes(run, expected);
        // The size refusal's own line is put at the top and its cause after the load lines; the
        // other refusals only add lines after them.
        EXPECT_EQ(run.statusLines(), c.lines);
        EXPECT_TRUE(ChannelClosed());
        EXPECT_TRUE(run.romFile() == rom);
    }
}

TEST_P(ProgramRun, DriverThatCannotBeOpened) {
    RunPage run(GetParam());
    prepare(run);
    run.notebook.setFaults("driver_open");
    OnProgramBios();
    // The open fails after the confirmation. Its box is owned by the page, the cause line tells
    // the user to restart, and no progress dialog shows.
    ExpectBoxes(run, {{kConfirmation, "Warning"}, {"Device Driver Open Fail !", "Open Driver"}});
    EXPECT_EQ(run.desktop().boxes()[1].owner, &run.page);
    EXPECT_EQ(run.statusLines(),
              (std::vector<std::string>{kLoaded, kNewFile,
                                        "The flash driver is there but did not open. Restart the "
                                        "notebook, then start Tarvik again."}));
    EXPECT_EQ(run.shownTemplates(), std::vector<int>{}) << "no progress window";
    EXPECT_TRUE(run.romFile() == rom);
}

TEST_P(ProgramRun, BiosWithoutTheFlashInterface) {
    RunPage run(GetParam());
    prepare(run);
    run.notebook.setFaults("bios_interface");
    OnProgramBios();
    // Only the last box is compared, its owner being the page. No line is added beyond the load
    // lines, and the channel ends closed.
    const Box last = BoxesShown(run).back();
    EXPECT_EQ(last.text, "Check BIOS Support Fail !");
    EXPECT_EQ(last.caption, "Check BIOS Interface");
    EXPECT_EQ(run.desktop().boxes().back().owner, &run.page);
    EXPECT_EQ(run.statusLines(), (std::vector<std::string>{kLoaded, kNewFile}));
    EXPECT_EQ(run.shownTemplates(), std::vector<int>{});
    EXPECT_TRUE(ChannelClosed());
    EXPECT_TRUE(run.romFile() == rom);
}

TEST_P(ProgramRun, ProgrammingThatFails) {
    RunPage run(GetParam());
    prepare(run);
    run.notebook.setFaults("program");
    OnProgramBios();
    std::vector<Box> expected{{kConfirmation, "Warning"}};
    // On the nt route, a LoadSetupDefault box comes between the confirmation and the failure box.
    if (GetParam().nt)
        expected.push_back({"Function not supported, Status: 1", "LoadSetupDefault"});
    expected.push_back({"Program ROM Fail !", "Open Driver"});
    // The ROM read back is the old one.
    expected.push_back(
        {"Nothing was programmed.\nThe flash ROM still holds the old BIOS.", "Verify ROM"});
    ExpectBoxes(run, expected);
    EXPECT_EQ(run.statusLines(),
              (std::vector<std::string>{kLoaded, kNewFile, "Programming.........",
                                        "Program BIOS Error !!!!!!", "Nothing was programmed."}));
    EXPECT_EQ(run.shownTemplates(), std::vector<int>{GetParam().nt ? 138 : 153});
    EXPECT_FALSE(run.windows.progressWindow()->isVisible());
    EXPECT_TRUE(ChannelClosed());
    EXPECT_TRUE(run.romFile() == rom);
    // After a failure, the image stays loaded and list 1006 keeps its four entries.
    EXPECT_EQ(process.newImage.length, image.size()) << "the image stays loaded";
    EXPECT_EQ(run.list(1006).getCount(), 4);
}

// Three pages in turn. Unattended drops the confirmation, so a passing run shows no box at all. A
// low battery still shows its box. Loading the ROM itself as the image still asks the release-date
// question, which is answered with Cancel.
TEST_P(ProgramRun, UnattendedSkipsOnlyTheConfirmation) {
    {
        RunPage run(GetParam());
        process.options.unattended = 1;
        prepare(run);
        run.programAnsweringSuccess();
        ExpectBoxes(run, {});
        EXPECT_TRUE(run.romFile() == image);
    }
    {
        RunPage run(GetParam());
        run.machine().setMachineKey("battery_percent", "10");
        process.options.unattended = 1;
        process.options.checkPower = 1;
        prepare(run);
        OnProgramBios();
        ExpectBoxes(run, {{"Battery Check Error !", "Check Power"}});
    }
    {
        RunPage run(GetParam());
        process.options.unattended = 1;
        ASSERT_TRUE(run.installRom(rom));
        process.areaMask = kVerifyAll;
        run.loadImage(rom);  // the same date: the question still comes
        run.desktop().clearRecords();
        run.desktop().answerBox(platform::kIDCANCEL);
        OnProgramBios();
        ASSERT_EQ(run.desktop().boxes().size(), 1u);
        EXPECT_EQ(run.desktop().boxes()[0].caption, "Warning");
        EXPECT_NE(run.desktop().boxes()[0].text, kConfirmation);
    }
}

TEST_P(ProgramRun, RestartRequestedBeforeTheSuccessDialogAndAgainByYes) {
    RunPage run(GetParam());
    process.options.rebootAfterUpdate = 1;
    prepare(run);
    size_t restartsWhenAsked = 0;
    // The action runs while the success dialog is up and records the restarts so far: one request
    // comes before the dialog, and the Yes answer adds the second.
    run.desktop().run([&] { restartsWhenAsked = run.restartLog().size(); });
    run.programAnsweringSuccess(true);
    EXPECT_EQ(restartsWhenAsked, 1u);
    EXPECT_EQ(run.restartLog().size(), 2u);
    EXPECT_TRUE(run.romFile() == image);
}

TEST_P(ProgramRun, YesAloneRestartsOnce) {
    RunPage run(GetParam());
    prepare(run);
    // Without rebootAfterUpdate, only the Yes answer requests a restart.
    run.programAnsweringSuccess(true);
    EXPECT_EQ(run.restartLog().size(), 1u);
}

TEST_P(ProgramRun, NoSecondRunWhileOneIsInProgress) {
    RunPage run(GetParam());
    prepare(run);
    bool inProgress = false;
    size_t boxesBefore = 0;
    size_t boxesAfter = 0;
    // The action runs while the first run is in progress. Its second OnProgramBios must add no
    // box, and the four status lines match a single successful run.
    run.desktop().run([&] {
        inProgress = ProgramRunInProgress();
        boxesBefore = run.desktop().boxes().size();
        OnProgramBios();
        boxesAfter = run.desktop().boxes().size();
    });
    run.programAnsweringSuccess();
    EXPECT_TRUE(inProgress);
    EXPECT_EQ(boxesAfter, boxesBefore) << "the second press did nothing";
    EXPECT_FALSE(ProgramRunInProgress());
    EXPECT_EQ(run.statusLines().size(), 4u);
}

// While the flash is written the main window is disabled under a busy cursor;
// a close asked for then (close box, Alt+F4, the system menu, cancel) is
// refused with a status line and not carried out after the run.
TEST_P(ProgramRun, CloseWhileTheFlashIsWrittenIsRefusedWithAStatusLine) {
    constexpr char kCannotClose[] = "Writing the BIOS: the program cannot close now !!";
    RunPage run(GetParam());
    prepare(run);
    run.mainWindow.showWindow(platform::kSW_SHOW);
    bool enabledWhileWriting = true;
    std::vector<bool> busyWhileWriting;
    // The action runs while the flash is written. It records whether the window is enabled and the
    // busy cursor state, then posts three close requests, one by each message.
    run.desktop().whileBusy([&] {
        enabledWhileWriting = run.mainWindow.isEnabled();
        busyWhileWriting = run.desktop().busyShown();
        platform::PostWindowMessage(&run.mainWindow, platform::kWM_SYSCOMMAND, platform::kSC_CLOSE);
        platform::PostWindowMessage(&run.mainWindow, platform::kWM_CLOSE);
        platform::PostWindowMessage(&run.mainWindow, platform::kWM_COMMAND,
                                    platform::MakeWParam(platform::kIDCANCEL, 0));
    });
    EXPECT_EQ(run.programAnsweringSuccess(), ProgramOutcome::Verified);

    // With no busy action pending, the posted closes happened during writing. Each of the three is
    // refused with its own line, and the busy cursor is shown, then hidden.
    EXPECT_EQ(run.desktop().pendingBusyActions(), 0u) << "the close was tried while writing";
    EXPECT_FALSE(enabledWhileWriting);
    EXPECT_EQ(busyWhileWriting, std::vector<bool>{true});
    EXPECT_EQ(run.desktop().busyShown(), (std::vector<bool>{true, false}));
    EXPECT_EQ(run.statusLines(),
              (std::vector<std::string>{kLoaded, kNewFile, "Programming.........", kCannotClose,
                                        kCannotClose, kCannotClose, "Program BIOS OK !!!!!!"}));
    // What is still queued reaches the window as the next pump would deliver it.
    platform::Message message;
    // Dispatching all queued messages checks that no refused close is carried out later: the
    // window stays visible and enabled, and the ROM holds the image.
    while (platform::PeekWindowMessage(message, nullptr, true))
        platform::DispatchWindowMessage(message);
    EXPECT_TRUE(run.mainWindow.isWindowVisible()) << "no close was carried out afterwards";
    EXPECT_TRUE(run.mainWindow.isEnabled());
    EXPECT_TRUE(run.romFile() == image);
}

INSTANTIATE_TEST_SUITE_P(Routes, ProgramRun, ::testing::ValuesIn(kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
