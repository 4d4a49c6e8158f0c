/*
 * Drives the BIOS service members against a FlashTestMachine, once per driver route, and checks
 * both their results and the raw requests they send. The fixture opens the flash driver before
 * each test and closes it after it. run() clears the request log, calls a member and inspects the
 * first logged request, whose registers start 4 bytes in on the NT route and at byte 0 otherwise.
 * Readers are checked against the fake BIOS's answers, setters by reading back through a reader or
 * BiosSettings, and failures by which outputs stay untouched and which message boxes appear. Many
 * tables run their rows in order on one machine, and later rows rely on state left by earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "flash/BiosServices.h"
#include "flash/FlashChannel.h"
#include "machine/BiosSettings.h"
#include "machine/RequestLog.h"
#include "machine/ScanCodes.h"
#include "os/System.h"
#include "tests/support/FlashTestMachine.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::FlashTestMachine;
using testing::RouteCase;

// What one member sent first: EAX, EBX and, where the member sets it, ECX.
struct Sent {
    uint32_t eax;
    uint32_t ebx;
    // Left empty for members whose ECX this test does not pin.
    std::optional<uint32_t> ecx = std::nullopt;
};

struct MemberCase {
    const char* name;
    Sent sent;
    std::function<bool()> call;
    // The bool the member is expected to return.
    bool result;
    // Checks the outputs the call wrote; empty when it writes none.
    std::function<void()> verify = {};
};

class BiosServices : public ::testing::TestWithParam<RouteCase> {
  protected:
    void SetUp() override {
        // The machine is built from the route parameter before OpenFlashDriver runs, and a failed
        // open stops the test.
        notebook_.emplace(GetParam());
        ASSERT_TRUE(OpenFlashDriver());
    }
    // This also runs after a test that already closed the driver itself, as
    // UnsupportedCallsFollowTheirRules does.
    void TearDown() override { CloseFlashDriver(); }

    // Runs a member and checks its result, what reached the driver first and
    // its outputs.
    void run(const MemberCase& c) {
        SCOPED_TRACE(c.name);
        // Clearing first makes log.front() this member's own first request rather than one from an
        // earlier case.
        machine::ClearRequestLog();
        EXPECT_EQ(c.call(), c.result);
        std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
        ASSERT_FALSE(log.empty());
        const machine::LoggedRequest& first = log.front();
        // On the NT route the request carries 4 bytes before EAX, so every register offset shifts
        // by 4; on the other route EAX is at byte 0.
        const size_t regs = GetParam().nt ? 4 : 0;
        EXPECT_EQ(first.code, GetParam().nt ? kIoctlNtBiosCall : kIoctlVxdBiosCall);
        EXPECT_EQ(ReadLe32(&first.input[regs]), c.sent.eax);
        EXPECT_EQ(ReadLe32(&first.input[regs + 4]), c.sent.ebx);
        if (c.sent.ecx) {
            EXPECT_EQ(ReadLe32(&first.input[regs + 8]), *c.sent.ecx);
        }
        if (GetParam().nt) {
            // Bytes 40 and 41 of an NT request must be zero for every member.
            EXPECT_EQ(first.input[40], 0);
            EXPECT_EQ(first.input[41], 0);
        }
        if (c.verify) c.verify();
    }

    machine::BiosSettings settings() {
        // A fresh BiosSettings on each call reads whatever the last request stored.
        return machine::BiosSettings(notebook_->machine().machineDir());
    }

    std::optional<FlashTestMachine> notebook_;
};

TEST_P(BiosServices, ReadersDecodeTheBiosAnswers) {
    uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    uint16_t w1 = 0, w2 = 0;
    uint32_t size = 0;
    // Outputs preset to 7 or 9 inside a call prove that the member wrote them, because a stale
    // preset would fail a check for 0.
    const MemberCase cases[] = {
        {"GetCpuInfo",
         {0x9610, 0x0001},
         [&] { return GetCpuInfo(b1, b2, b3, b4, w1); },
         true,
         [&] {
             EXPECT_EQ(b1, 6);
             EXPECT_EQ(b2, 8);
             EXPECT_EQ(b3, 3);
             EXPECT_EQ(b4, 1);
             EXPECT_EQ(w1, 850);
         }},
        {"GetIdeType",
         {0x9610, 0x000A},
         [&] { return GetIdeType(0x101, b1, b2); },
         true,
         [&] {
             EXPECT_EQ(b1, 5);  // drive 1 (low byte of 0x101): the CD-ROM drive
             EXPECT_EQ(b2, 0);
         }},
        {"GetIdeInfo",
         {0x9610, 0x0009},
         [&] { return GetIdeInfo(0, w1, b1, b2); },
         true,
         [&] {
             EXPECT_EQ(w1, 10240);
             EXPECT_EQ(b1, 16);
             EXPECT_EQ(b2, 63);
         }},
        {"GetSerialPort",
         {0x9610, 0x0102},
         [&] { return GetSerialPort(1, b1, w1, b2, b3); },
         true,
         [&] {
             EXPECT_EQ(b1, 1);
             EXPECT_EQ(w1, 0x3F8);
             EXPECT_EQ(b2, 4);
             EXPECT_EQ(b3, 0);
         }},
        {"GetInternalCacheStatus",
         {0x9610, 0x0005},
         [&] { return GetInternalCacheStatus(b1, b2); },
         true,
         [&] {
             EXPECT_EQ(b1, 1);
             EXPECT_EQ(b2, 2);
         }},
        {"GetExtCacheStatus",
         {0x9610, 0x0004},
         [&] { return GetExtCacheStatus(b1, b2); },
         true,
         [&] {
             EXPECT_EQ(b1, 1);
             EXPECT_EQ(b2, 16);
         }},
        {"GetTouchPad",
         {0x9612, 0x020F},
         [&] { return GetTouchPad(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetPointDev",
         {0x9612, 0x0001},
         [&] { return GetPointDev(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetMemoryTest",
         {0x9610, 0x0215},
         [&] { return GetMemoryTest(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetSilentBoot",
         {0x9610, 0x0216},
         [&] { return GetSilentBoot(b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 0); }},
        {"GetSimpleBoot",
         {0x9610, 0x002A},
         [&] { return GetSimpleBoot(b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 0); }},
        {"GetFastPOST",
         {0x9610, 0x002A},
         [&] { return GetFastPOST(b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetCDROMBoot",
         {0x9610, 0x0206},
         [&] { return GetCDROMBoot(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetPMU", {0x9611, 0x0081}, [&] { return GetPMU(b1); }, true, [&] { EXPECT_EQ(b1, 1); }},
        {"GetHotkeyBeep",
         {0x9610, 0x0221},
         [&] { return GetHotkeyBeep(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetModemRingWakeup",
         {0x9611, 0x0205},
         [&] { return GetModemRingWakeup(b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 0); }},
        {"GetResumeTimer",
         {0x9611, 0x0206},
         [&] { return GetResumeTimer(b1 = 7, b2 = 7, b3 = 7, b4 = 7, w1 = 7, w2 = 7); },
         true,
         [&] { EXPECT_EQ(b1 + b2 + b3 + b4 + w1 + w2, 0); }},
        {"GetBattLowBeep",
         {0x9611, 0x0208},
         [&] { return GetBattLowBeep(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetSleepWhenBattLow",
         {0x9611, 0x0209},
         [&] { return GetSleepWhenBattLow(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetDspAlwaysOn",
         {0x9611, 0x020D},
         [&] { return GetDspAlwaysOn(b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 0); }},
        {"GetPowerButtonAction",
         {0x9612, 0x0027, 0x0100},
         [&] { return GetPowerButtonAction(1, b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 0); }},
        {"GetDisplayTimer",
         {0x9611, 0x0082},
         [&] { return GetDisplayTimer(b1); },
         true,
         [&] { EXPECT_EQ(b1, 2); }},
        {"GetHDDTimer",
         {0x9611, 0x0083},
         [&] { return GetHDDTimer(b1); },
         true,
         [&] { EXPECT_EQ(b1, 3); }},
        {"GetSystemSleepTimer",
         {0x9611, 0x0084},
         [&] { return GetSystemSleepTimer(b1); },
         true,
         [&] { EXPECT_EQ(b1, 4); }},
        {"GetSystemSuspendTimer",
         {0x9611, 0x008A},
         [&] { return GetSystemSuspendTimer(b1); },
         true,
         [&] { EXPECT_EQ(b1, 5); }},
        {"GetBrightnessContrastRange",
         {0x9612, 0x0008},
         [&] { return GetBrightnessContrastRange(b1 = 9, b2, b3 = 9, b4); },
         true,
         [&] {
             // b1 and b3 start at 9, so reading 0 proves they were written. The 7s in b2 and b4
             // bound the brightness values that the setter test uses, where 8 is refused.
             EXPECT_EQ(b1, 0);
             EXPECT_EQ(b2, 7);
             EXPECT_EQ(b3, 0);
             EXPECT_EQ(b4, 7);
         }},
        {"GetBootDisplay",
         {0x9612, 0x000A},
         [&] { return GetBootDisplay(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetDisplayDevice",
         {0x9612, 0x000B},
         [&] { return GetDisplayDevice(b1); },
         true,
         [&] { EXPECT_EQ(b1, 1); }},
        {"GetPanelType",
         {0x9612, 0x000D},
         [&] { return GetPanelType(b1); },
         true,
         [&] { EXPECT_EQ(b1, 2); }},
        {"GetDisplayBrightness",
         {0x9612, 0x0007},
         [&] { return GetDisplayBrightness(b1); },
         true,
         [&] { EXPECT_EQ(b1, 5); }},
        {"GetDisplayContrast",
         {0x9612, 0x0006},
         [&] { return GetDisplayContrast(b1); },
         true,
         [&] { EXPECT_EQ(b1, 5); }},
        {"CheckMonitorConnected", {0x9612, 0x000C}, [&] { return CheckMonitorConnected(); }, true},
        {"WSBICheck",
         {0x9610, 0x0000},
         [&] { return WSBICheck(b1 = 7, w1); },
         true,
         [&] {
             // WSBICheck sends EBX 0 and reports status 0 and interface version 0x0108.
             EXPECT_EQ(b1, 0);
             EXPECT_EQ(w1, 0x0108);
         }},
        {"CMOSChecksum",
         {0x9610, 0x0012},
         [&] { return CMOSChecksum(0x100, b1 = 7); },
         true,
         [&] { EXPECT_EQ(b1, 0); }},
        {"GetSystemRam",
         {0x9610, 0x0000},
         [&] { return GetSystemRam(size, b1 = 7); },
         true,
         [&] {
             // GetSystemRam first sends the same 0x9610/0 version query as WSBICheck; with version
             // 0x0108 the size comes from the BIOS and the source byte is 1.
             EXPECT_EQ(size, 256u);
             EXPECT_EQ(b1, 1);
         }},
        {"GetParellelPort",
         {0x9610, 0x0000},
         [&] { return GetParellelPort(b1, w1, b2, b3, b4); },
         true,
         [&] {
             EXPECT_EQ(b1, 1);
             EXPECT_EQ(w1, 0x378);
             EXPECT_EQ(b2, 7);
             // With these two outputs, DH must be (3 << 6) | 1 = 0xC1.
             EXPECT_EQ(b3, 1);  // DH AND 0x3F
             EXPECT_EQ(b4, 3);  // bits 6 and 7 of DH
         }},
    };
    // The cases share b1 to w2, so each verify runs before the next case overwrites them.
    for (const MemberCase& c : cases) run(c);
    // GetVideoRam returns a value rather than a bool; on this machine it is 0x40 * 64 = 4096.
    EXPECT_EQ(GetVideoRam(), 0x40 * 64);
    // No reader opens a message box when the BIOS answers.
    EXPECT_TRUE(notebook_->desktop().boxes().empty());
}

TEST_P(BiosServices, SettersReachTheBiosSettings) {
    uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    uint16_t w1 = 0, w2 = 0;
    // Each setter's value read back through its reader.
    struct RoundTrip {
        MemberCase set;
        std::function<bool(uint8_t&)> get;
        uint8_t expected;
    };
    // BH carries the setter's value and BL the subfunction; for example, EnableDisplayTimer(9)
    // sends EBX 0x0902. Only the low byte counts, so EnableMemoryTest(0x100) sends BH 0 and reads
    // back 0. Readers of the same setting send BH 2 (0x0215) or set bit 7 of BL (0x0082),
    // depending on the group. In the 0x9612 group BH 1 sets with the value in ECX, so
    // SetBootDisplay(0x302) sends ECX 2 and reads back 2.
    const RoundTrip cases[] = {
        {{"EnableMemoryTest", {0x9610, 0x0015}, [] { return EnableMemoryTest(0x100); }, true},
         GetMemoryTest,
         0},
        {{"EnableSilentBoot", {0x9610, 0x0116}, [] { return EnableSilentBoot(1); }, true},
         GetSilentBoot,
         1},
        {{"EnableCDROMBoot", {0x9610, 0x0006}, [] { return EnableCDROMBoot(0); }, true},
         GetCDROMBoot,
         0},
        {{"EnableHotkeyBeep", {0x9610, 0x0021}, [] { return EnableHotkeyBeep(0); }, true},
         GetHotkeyBeep,
         0},
        {{"EnablePMU", {0x9611, 0x0001}, [] { return EnablePMU(0); }, true}, GetPMU, 0},
        {{"EnableModemRingWakeup", {0x9611, 0x0105}, [] { return EnableModemRingWakeup(1); }, true},
         GetModemRingWakeup,
         1},
        {{"EnableBattLowBeep", {0x9611, 0x0008}, [] { return EnableBattLowBeep(0); }, true},
         GetBattLowBeep,
         0},
        {{"EnableSleepWhenBattLow",
          {0x9611, 0x0009},
          [] { return EnableSleepWhenBattLow(0); },
          true},
         GetSleepWhenBattLow,
         0},
        {{"EnableDspAlwaysOn", {0x9611, 0x010D}, [] { return EnableDspAlwaysOn(1); }, true},
         GetDspAlwaysOn,
         1},
        {{"EnableDisplayTimer", {0x9611, 0x0902}, [] { return EnableDisplayTimer(9); }, true},
         GetDisplayTimer,
         9},
        {{"EnableHDDTimer", {0x9611, 0x0A03}, [] { return EnableHDDTimer(10); }, true},
         GetHDDTimer,
         10},
        {{"EnableSystemSleepTimer",
          {0x9611, 0x0B04},
          [] { return EnableSystemSleepTimer(11); },
          true},
         GetSystemSleepTimer,
         11},
        {{"EnableSystemSuspendTimer",
          {0x9611, 0x0C0A},
          [] { return EnableSystemSuspendTimer(12); },
          true},
         GetSystemSuspendTimer,
         12},
        {{"SetBootDisplay", {0x9612, 0x010A, 2}, [] { return SetBootDisplay(0x302); }, true},
         GetBootDisplay,
         2},
        {{"SetDisplayDevice", {0x9612, 0x010B, 3}, [] { return SetDisplayDevice(3); }, true},
         GetDisplayDevice,
         3},
        {{"SetDisplayBrightness",
          {0x9612, 0x0107, 7},
          [] { return SetDisplayBrightness(7); },
          true},
         GetDisplayBrightness,
         7},
        {{"SetDisplayBrightness",
          {0x9612, 0x0107, 8},
          [] { return SetDisplayBrightness(8); },
          false},
         GetDisplayBrightness,
         7},
        {{"SetDisplayContrast", {0x9612, 0x0106, 0}, [] { return SetDisplayContrast(0); }, true},
         GetDisplayContrast,
         0},
        {{"SetPowerButtonAction",
          {0x9612, 0x0127, 0x0103},
          [] { return SetPowerButtonAction(1, 3); },
          true},
         [](uint8_t& v) { return GetPowerButtonAction(1, v); },
         3},
        {{"EnableSimpleBoot", {0x9610, 0x002A}, [] { return EnableSimpleBoot(1); }, true},
         GetSimpleBoot,
         1},
        {{"EnableFastPOST", {0x9610, 0x002A}, [] { return EnableFastPOST(1); }, true},
         GetFastPOST,
         0},
        {{"EnableFastPOST", {0x9610, 0x002A}, [] { return EnableFastPOST(0); }, true},
         GetFastPOST,
         1},
    };
    // The rows run in order on one machine, so the refused SetDisplayBrightness(8) reads back the
    // 7 stored by the row before it. The fast-POST rows read back the opposite of what they wrote:
    // writing 1 reads 0, and writing 0 reads 1.
    for (const RoundTrip& c : cases) {
        run(c.set);
        // 0xEE is not among the expected values, so a reader that returns true without writing
        // fails here.
        uint8_t value = 0xEE;
        EXPECT_TRUE(c.get(value)) << c.set.name;
        EXPECT_EQ(value, c.expected) << c.set.name;
    }

    const MemberCase others[] = {
        {"SetResumeTimer",
         {0x9611, 0x0106, 0x0200},
         [] { return SetResumeTimer(1, 2, 3, 4, 0x11234, 0x5678); },
         true,
         [&] {
             // SetResumeTimer was given 0x11234 and reads back 0x1234, so its word arguments are
             // cut to 16 bits.
             ASSERT_TRUE(GetResumeTimer(b1, b2, b3, b4, w1, w2));
             EXPECT_EQ(b1, 1);
             EXPECT_EQ(b2, 2);
             EXPECT_EQ(b3, 3);
             EXPECT_EQ(b4, 4);
             EXPECT_EQ(w1, 0x1234);
             EXPECT_EQ(w2, 0x5678);
         }},
        {"SetHotkeyButton",
         {0x9612, 0x0605},
         [] { return SetHotkeyButton(6); },
         true,
         [&] { EXPECT_EQ(settings().number("hotkey_button"), 6u); }},
        {"SetAssetTag",
         {0x9610, 0x8113, 0},
         [] { return SetAssetTag("QN-0042"); },
         true,
         [&] { EXPECT_EQ(settings().text("asset_tag"), "QN-0042"); }},
        {"LoadSetupDefault",
         {0x9610, 0x0014},
         [] { return LoadSetupDefault(); },
         true,
         [&] {
             // LoadSetupDefault runs after EnableDisplayTimer(9) and SetHotkeyButton(6), so these
             // values show that both were reset.
             EXPECT_EQ(settings().number("display_timer"), 2u);
             EXPECT_EQ(settings().number("hotkey_button"), 0u);
         }},
        {"EnableNT40Support",
         {0x9611, 0x0111},
         [] { return EnableNT40Support(1); },
         true,
         [&] { EXPECT_EQ(settings().number("nt40_support"), 1u); }},
    };
    for (const MemberCase& c : others) run(c);
    EXPECT_TRUE(notebook_->desktop().boxes().empty());
}

TEST_P(BiosServices, ReadModifyWriteKeepsTheOtherBits) {
    struct Case {
        uint32_t before;
        std::function<bool()> call;
        uint32_t after;
    };
    const Case cases[] = {
        {0xFE, [] { return EnableSimpleBoot(1); }, 0xFF},
        {0xFF, [] { return EnableSimpleBoot(0); }, 0xFE},
        {0x00, [] { return EnableFastPOST(1); }, 0x02},
        {0x07, [] { return EnableFastPOST(0); }, 0x01},  // bits 1 and 2 cleared
        {0xFF, [] { return EnableFastPOST(0); }, 0xF9},
    };
    for (const Case& c : cases) {
        // boot_options is seeded directly in the settings, bypassing the BIOS, so each case starts
        // from a known byte.
        ASSERT_TRUE(settings().setNumber("boot_options", c.before));
        machine::ClearRequestLog();
        EXPECT_TRUE(c.call());
        EXPECT_EQ(settings().number("boot_options"), c.after) << c.before;
        std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
        // Each call makes exactly two requests: a read with EBX 0x002A, then a write with EBX
        // 0x012A whose ECX is the whole new byte. Simple boot is bit 0. Enabling fast POST sets
        // bit 1 only, while disabling clears bits 1 and 2, so 0xFF becomes 0xF9.
        ASSERT_EQ(log.size(), 2u);
        const size_t regs = GetParam().nt ? 4 : 0;
        EXPECT_EQ(ReadLe32(&log[0].input[regs + 4]), 0x002Au);
        EXPECT_EQ(ReadLe32(&log[1].input[regs + 4]), 0x012Au);
        EXPECT_EQ(ReadLe32(&log[1].input[regs + 8]), c.after);
    }
}

TEST_P(BiosServices, UnsupportedCallsFollowTheirRules) {
    // Preset to 0xEE, the outputs show which ones each failing member wrote.
    uint8_t status = 0xEE, b1 = 0xEE, b2 = 0xEE;
    uint16_t w1 = 0xEEEE;
    // Status first: the status byte is written first, the other outputs stay.
    EXPECT_FALSE(GetSerialPort(3, status, w1, b1, b2));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(w1, 0xEEEE);
    EXPECT_EQ(b1, 0xEE);
    // Carried out or not: nothing written.
    EXPECT_FALSE(GetIdeInfo(2, w1, b1, b2));
    EXPECT_EQ(w1, 0xEEEE);
    // Status first, with the status byte as the only output.
    EXPECT_FALSE(CMOSChecksum(7, status = 0));
    EXPECT_EQ(status, 0x86);
    // The one member with its own box.
    EXPECT_FALSE(EnableNT40Support(2));
    const auto& boxes = notebook_->desktop().boxes();
    // The earlier failures opened no box, so EnableNT40Support's refusal is the only one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Function not supported.");
    EXPECT_EQ(boxes[0].caption, "EnableNT40Support");
    EXPECT_EQ(boxes[0].type, platform::kMB_OK);
    // Reached the BIOS: true although the BIOS refuses a tag without an end.
    const std::string longTag(200, 'T');
    EXPECT_TRUE(SetAssetTag(longTag));
    // The stored tag stays empty, so the BIOS kept none of it.
    EXPECT_EQ(settings().text("asset_tag"), "");
    // Value members: 0 for a call that does not reach the BIOS.
    CloseFlashDriver();
    EXPECT_EQ(GetVideoRam(), 0);
    // boxes is a reference and sees later boxes. On the NT route the undeliverable request opens a
    // second box; the other route adds none.
    EXPECT_EQ(boxes.size(), GetParam().nt ? 2u : 1u);
}

TEST_P(BiosServices, InterfaceVersionDecidesTheSource) {
    struct Case {
        const char* version;
        bool ramFromBios;
    };
    // The parallel port's outputs decode the same whichever form the BIOS uses.
    const Case cases[] = {
        {"0x0107", false}, {"0x0009", true}, {"0x0104", false}, {"0x0108", true}, {"0x0200", true},
    };
    for (const Case& c : cases) {
        // The version changes between calls without reopening the driver, and GetSystemRam follows
        // each change.
        notebook_->machine().setMachineKey("bios_interface", c.version);
        uint32_t size = 0;
        uint8_t source = 0xEE;
        ASSERT_TRUE(GetSystemRam(size, source)) << c.version;
        if (c.ramFromBios) {
            EXPECT_EQ(size, 256u) << c.version;
            EXPECT_EQ(source, 1) << c.version;
        } else {
            // Here the size is the OS total memory in whole MiB; for example, 268435456 bytes
            // gives 256, with source 0.
            EXPECT_EQ(size, platform::GlobalMemoryTotal() / (1024 * 1024)) << c.version;
            EXPECT_EQ(source, 0) << c.version;
        }
        uint8_t status, dl, out4, out5;
        uint16_t cx;
        ASSERT_TRUE(GetParellelPort(status, cx, dl, out4, out5)) << c.version;
        EXPECT_EQ(out4, 1) << c.version;
        EXPECT_EQ(out5, 3) << c.version;
    }
}

TEST_P(BiosServices, NoInterfaceFailsTheVersionMembers) {
    // With the interface query failing, each version member fails, writes status 0x86 and leaves
    // its other outputs untouched.
    notebook_->setFaults("bios_interface");
    uint8_t status = 0xEE, b1 = 0, b2 = 0, b3 = 0;
    uint16_t version = 0xEEEE, w1 = 0;
    uint32_t size = 0xEEEE;
    EXPECT_FALSE(WSBICheck(status, version));
    EXPECT_EQ(status, 0x86);
    EXPECT_EQ(version, 0xEEEE);
    EXPECT_FALSE(GetSystemRam(size, b1));
    EXPECT_EQ(size, 0xEEEEu);
    // Resetting status to 0 shows that GetParellelPort writes 0x86 itself.
    status = 0;
    EXPECT_FALSE(GetParellelPort(status, w1, b1, b2, b3));
    EXPECT_EQ(status, 0x86);
}

TEST_P(BiosServices, PasswordsAreScanCodes) {
    // Both strings are dereferenced, so both must convert. The wrong password differs from the
    // right one only in its last key.
    const std::vector<uint8_t> codes = *machine::PasswordScanCodes("AB12");
    const std::vector<uint8_t> wrong = *machine::PasswordScanCodes("AB13");
    const int count = static_cast<int>(codes.size());
    uint8_t status = 0xEE;
    struct Step {
        const char* name;
        std::function<bool()> call;
        bool result;
        uint8_t status;
    };
    // The steps depend on each other: the password set in one step is what the next ask and check
    // see, and disabling it makes the next ask fail. The short check compares 3 codes with the
    // 4-code setup password and fails.
    const Step steps[] = {
        {"ask, none set", [&] { return AskPowerOnPasswd(status); }, false, 1},
        {"set", [&] { return SetChkPowerOnPasswd(2, codes.data(), count, status); }, true, 0},
        {"ask", [&] { return AskPowerOnPasswd(status); }, true, 0},
        {"check", [&] { return SetChkPowerOnPasswd(3, codes.data(), count, status); }, true, 0},
        {"wrong", [&] { return SetChkPowerOnPasswd(3, wrong.data(), count, status); }, false, 1},
        {"disable", [&] { return DisablePowerOnPasswd(status); }, true, 0},
        {"ask again", [&] { return AskPowerOnPasswd(status); }, false, 1},
        {"setup ask", [&] { return AskSetupPasswd(status); }, false, 1},
        {"setup set", [&] { return SetChkSetupPasswd(2, codes.data(), count, status); }, true, 0},
        {"setup ask", [&] { return AskSetupPasswd(status); }, true, 0},
        {"setup check", [&] { return SetChkSetupPasswd(3, codes.data(), count, status); }, true, 0},
        {"setup short", [&] { return SetChkSetupPasswd(3, codes.data(), 3, status); }, false, 1},
        {"setup disable", [&] { return DisableSetupPasswd(status); }, true, 0},
        {"setup ask again", [&] { return AskSetupPasswd(status); }, false, 1},
    };
    for (const Step& s : steps) {
        // Resetting status before each step shows that every step writes it, whether the step
        // succeeds or not.
        status = 0xEE;
        EXPECT_EQ(s.call(), s.result) << s.name;
        EXPECT_EQ(status, s.status) << s.name;
    }
    // The check carries the mode in BH, the count in ECX and the bytes at ESI.
    machine::ClearRequestLog();
    SetChkSetupPasswd(3, codes.data(), 0x10000 + count, status);
    std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
    ASSERT_EQ(log.size(), 1u);
    const size_t regs = GetParam().nt ? 4 : 0;
    EXPECT_EQ(ReadLe32(&log[0].input[regs + 4]), 0x0308u);
    // The count was passed as 0x10000 + 4 but ECX holds 4, so only its low 16 bits are sent; EBX
    // 0x0308 is BH 3 with subfunction 8.
    EXPECT_EQ(ReadLe32(&log[0].input[regs + 8]), static_cast<uint32_t>(count));
}

TEST_P(BiosServices, BootSequenceGoesThroughBuffers) {
    const uint8_t sequence[4] = {4, 3, 2, 1};
    EXPECT_TRUE(SetBootSeq(sequence, sizeof sequence));
    uint8_t read[4] = {};
    EXPECT_TRUE(GetBootSeq(read, sizeof read));
    // A four-entry sequence written and read back comes out unchanged.
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(sequence, sequence + 4));
    // A buffer too small for the BIOS's sequence is refused, not overrun.
    uint8_t small[2] = {0xEE, 0xEE};
    EXPECT_FALSE(GetBootSeq(small, sizeof small));
    EXPECT_EQ(small[0], 0xEE);
    // A null buffer fails even with a size large enough for the sequence.
    EXPECT_FALSE(GetBootSeq(nullptr, 4));
}

// Every TEST_P above runs once per entry of testing::kRoutes and is named by RouteName.
INSTANTIATE_TEST_SUITE_P(Routes, BiosServices, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

// On the NT route an undeliverable request shows its member's name.
TEST(BiosServicesNt, FailureBoxCarriesTheMemberName) {
    // kRoutes[0] must be the NT route, and OpenFlashDriver is never called here, so every member's
    // request fails to be delivered.
    FlashTestMachine notebook(testing::kRoutes[0]);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    const uint8_t bytes[4] = {};
    uint8_t buffer[4] = {};
    struct Case {
        const char* caption;
        std::function<bool()> call;
    };
    // GetSystemRam and GetParellelPort show WSBICheck as the caption, because their first request,
    // the one that fails, is the interface query.
    const Case cases[] = {
        {"SetAssetTag", [] { return SetAssetTag("x"); }},
        {"GetCpuInfo", [&] { return GetCpuInfo(b, b, b, b, w); }},
        {"WSBICheck", [&] { return GetSystemRam(d, b); }},
        {"GetVideoRam", [] { return GetVideoRam() != 0; }},
        {"GetIdeType", [&] { return GetIdeType(0, b, b); }},
        {"GetIdeInfo", [&] { return GetIdeInfo(0, w, b, b); }},
        {"GetSerialPort", [&] { return GetSerialPort(1, b, w, b, b); }},
        {"WSBICheck", [&] { return GetParellelPort(b, w, b, b, b); }},
        {"GetInternalCacheStatus", [&] { return GetInternalCacheStatus(b, b); }},
        {"GetExtCacheStatus", [&] { return GetExtCacheStatus(b, b); }},
        {"GetTouchPad", [&] { return GetTouchPad(b); }},
        {"GetPointDev", [&] { return GetPointDev(b); }},
        {"EnableMemoryTest", [] { return EnableMemoryTest(1); }},
        {"GetMemoryTest", [&] { return GetMemoryTest(b); }},
        {"EnableSilentBoot", [] { return EnableSilentBoot(1); }},
        {"GetSilentBoot", [&] { return GetSilentBoot(b); }},
        {"EnableSimpleBoot", [] { return EnableSimpleBoot(1); }},
        {"GetSimpleBoot", [&] { return GetSimpleBoot(b); }},
        {"EnableFastPOST", [] { return EnableFastPOST(1); }},
        {"GetFastPOST", [&] { return GetFastPOST(b); }},
        {"EnableCDROMBoot", [] { return EnableCDROMBoot(1); }},
        {"GetCDROMBoot", [&] { return GetCDROMBoot(b); }},
        {"GetBootSeq", [&] { return GetBootSeq(buffer, sizeof buffer); }},
        {"SetBootSeq", [&] { return SetBootSeq(bytes, sizeof bytes); }},
        {"AskPowerOnPasswd", [&] { return AskPowerOnPasswd(b); }},
        {"DisablePowerOnPasswd", [&] { return DisablePowerOnPasswd(b); }},
        {"SetChkPowerOnPasswd", [&] { return SetChkPowerOnPasswd(3, bytes, 4, b); }},
        {"SetChkSetupPasswd", [&] { return SetChkSetupPasswd(3, bytes, 4, b); }},
        {"AskSetupPasswd", [&] { return AskSetupPasswd(b); }},
        {"DisableSetupPasswd", [&] { return DisableSetupPasswd(b); }},
        {"EnablePMU", [] { return EnablePMU(1); }},
        {"GetPMU", [&] { return GetPMU(b); }},
        {"EnableHotkeyBeep", [] { return EnableHotkeyBeep(1); }},
        {"GetHotkeyBeep", [&] { return GetHotkeyBeep(b); }},
        {"EnableModemRingWakeup", [] { return EnableModemRingWakeup(1); }},
        {"GetModemRingWakeup", [&] { return GetModemRingWakeup(b); }},
        {"SetResumeTimer", [] { return SetResumeTimer(0, 0, 0, 0, 0, 0); }},
        {"GetResumeTimer", [&] { return GetResumeTimer(b, b, b, b, w, w); }},
        {"EnableBattLowBeep", [] { return EnableBattLowBeep(1); }},
        {"GetBattLowBeep", [&] { return GetBattLowBeep(b); }},
        {"EnableSleepWhenBattLow", [] { return EnableSleepWhenBattLow(1); }},
        {"GetSleepWhenBattLow", [&] { return GetSleepWhenBattLow(b); }},
        {"EnableDspAlwaysOn", [] { return EnableDspAlwaysOn(1); }},
        {"GetDspAlwaysOn", [&] { return GetDspAlwaysOn(b); }},
        {"SetPowerButtonAction", [] { return SetPowerButtonAction(0, 0); }},
        {"GetPowerButtonAction", [&] { return GetPowerButtonAction(0, b); }},
        {"EnableDisplayTimer", [] { return EnableDisplayTimer(1); }},
        {"GetDisplayTimer", [&] { return GetDisplayTimer(b); }},
        {"EnableHDDTimer", [] { return EnableHDDTimer(1); }},
        {"GetHDDTimer", [&] { return GetHDDTimer(b); }},
        {"EnableSystemSleepTimer", [] { return EnableSystemSleepTimer(1); }},
        {"GetSystemSleepTimer", [&] { return GetSystemSleepTimer(b); }},
        {"EnableSystemSuspendTimer", [] { return EnableSystemSuspendTimer(1); }},
        {"GetSystemSuspendTimer", [&] { return GetSystemSuspendTimer(b); }},
        {"GetBrightnessContrastRange", [&] { return GetBrightnessContrastRange(b, b, b, b); }},
        {"GetBootDisplay", [&] { return GetBootDisplay(b); }},
        {"SetBootDisplay", [] { return SetBootDisplay(1); }},
        {"GetDisplayDevice", [&] { return GetDisplayDevice(b); }},
        {"SetDisplayDevice", [] { return SetDisplayDevice(1); }},
        {"GetPanelType", [&] { return GetPanelType(b); }},
        {"GetDisplayBrightness", [&] { return GetDisplayBrightness(b); }},
        {"SetDisplayBrightness", [] { return SetDisplayBrightness(1); }},
        {"GetDisplayContrast", [&] { return GetDisplayContrast(b); }},
        {"SetDisplayContrast", [] { return SetDisplayContrast(1); }},
        {"CheckMonitorConnected", [] { return CheckMonitorConnected(); }},
        {"WSBICheck", [&] { return WSBICheck(b, w); }},
        {"SetHotkeyButton", [] { return SetHotkeyButton(1); }},
        {"CMOSChecksum", [&] { return CMOSChecksum(0, b); }},
        {"LoadSetupDefault", [] { return LoadSetupDefault(); }},
        {"EnableNT40Support", [] { return EnableNT40Support(1); }},
    };
    for (const Case& c : cases) {
        // Records are cleared for each case, so each member must open exactly one box.
        notebook.desktop().clearRecords();
        EXPECT_FALSE(c.call()) << c.caption;
        const auto& boxes = notebook.desktop().boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.caption;
        EXPECT_EQ(boxes[0].caption, c.caption);
        // rfind at position 0 matches only at the start, so this checks that the text begins with
        // the prefix; the error number after it is not checked.
        EXPECT_EQ(boxes[0].text.rfind("DeviceIoControl failed, Error: ", 0), 0u) << c.caption;
    }
}

}  // namespace
}  // namespace tarvik
