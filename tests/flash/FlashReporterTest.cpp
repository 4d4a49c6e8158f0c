// The flash channel reports its failures to the installed reporter and shows
// nothing itself.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ProcessState.h"
#include "flash/BiosServices.h"
#include "flash/FlashChannel.h"
#include "flash/FlashReporter.h"
#include "tests/support/FlashTestMachine.h"

namespace tarvik {
namespace {

using testing::FlashTestMachine;

// Keeps every reported text and caption in order instead of showing anything, so a test can count
// and compare the reports.
struct Recording final : FlashReporter {
    void reportFailure(const char* text, const char* caption) override {
        reports.emplace_back(text, caption);
    }
    std::vector<std::pair<std::string, std::string>> reports;
};

// What is in place before the failing operation.
enum class Setup { Nothing, DriverOpen, RomRead };

// One failing operation, the faults and setup it needs, and the report it must produce.
struct FailureCase {
    const char* label;
    const char* faults;  // the machine's "fail" list
    Setup setup;
    bool (*fail)();    // the failing operation
    const char* text;  // the report's text, or its start when it ends in ": "
    const char* caption;
};

// No driver is opened first, so the request cannot be delivered and a DeviceIoControl failure is
// reported.
bool CallWithoutDevice() {
    BiosCallBlock request;
    request.setReg(Reg::Eax, kSystemGroup);
    BiosCallBlock reply;
    return CallBios(request, reply, "WSBICheck");
}

bool ReadRomInfo() { return GetROMInfo(process.romImage); }

// Clearing the module pointer before programming makes ProgramFlashROM fail with the "Module Not
// Found" report.
bool ProgramWithoutModule() {
    process.newImage.flashModule = nullptr;
    return ProgramFlashROM();
}

bool RefusedNt40Support() { return EnableNT40Support(2); }

// The cases cover an undeliverable request, a refused one whose text ends in a number, and two
// with fixed texts.
const FailureCase kCases[] = {
    {"undeliverable", "", Setup::Nothing, CallWithoutDevice,
     "DeviceIoControl failed, Error: ", "WSBICheck"},
    {"refused_rom_info", "rom_info", Setup::DriverOpen, ReadRomInfo,
     "Function not supported, Status: ", "LoadSetupDefault"},
    {"no_module", "", Setup::RomRead, ProgramWithoutModule, "BIOS Program Module Not Found !",
     "Program ROM"},
    {"refused_member", "", Setup::DriverOpen, RefusedNt40Support, "Function not supported.",
     "EnableNT40Support"},
};

class FlashReporting : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FlashReporting, ReportsTheFailureAndShowsNoBox) {
    const FailureCase& c = GetParam();
    FlashTestMachine notebook(testing::kRoutes[0], c.faults);
    Recording recording;
    // Installed before any setup, so failures during setup would also be recorded; the empty check
    // after setup makes sure there were none.
    ScopedFlashReporter installed(recording);
    if (c.setup == Setup::DriverOpen) {
        ASSERT_TRUE(OpenFlashDriver());
    }
    if (c.setup == Setup::RomRead) {
        ASSERT_TRUE(notebook.openAndReadRom());
    }
    ASSERT_TRUE(recording.reports.empty());
    EXPECT_FALSE(c.fail());
    CloseFlashDriver();
    EXPECT_TRUE(notebook.desktop().boxes().empty());
    // Exactly one report per failure, and no box even though this runs on the NT route.
    ASSERT_EQ(recording.reports.size(), 1u);
    const std::string text = c.text;
    // A text ending in ": " is only a prefix: the report must start with it and be longer, as in
    // "DeviceIoControl failed, Error: " followed by the error code.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ": ") == 0) {
        EXPECT_EQ(recording.reports[0].first.rfind(text, 0), 0u) << recording.reports[0].first;
        EXPECT_GT(recording.reports[0].first.size(), text.size());
    } else {
        EXPECT_EQ(recording.reports[0].first, text);
    }
    EXPECT_EQ(recording.reports[0].second, c.caption);
    process.romCopy.release();
}

INSTANTIATE_TEST_SUITE_P(Failures, FlashReporting, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// The scoped reporter puts back the one installed before it.
TEST(FlashReporterSlot, ScopedReporterRestoresThePreviousOne) {
    // The test machine already has a reporter installed; it must be back once the scoped one goes
    // out of scope.
    FlashTestMachine notebook(testing::kRoutes[0]);
    FlashReporter* const before = InstalledFlashReporter();
    ASSERT_NE(before, nullptr);
    {
        Recording recording;
        ScopedFlashReporter installed(recording);
        EXPECT_EQ(InstalledFlashReporter(), &recording);
    }
    EXPECT_EQ(InstalledFlashReporter(), before);
}

}  // namespace
}  // namespace tarvik
