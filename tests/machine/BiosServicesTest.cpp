// The BIOS service groups through the NT driver: settings that round-trip,
// information calls, passwords as scan codes, and calls the BIOS does not offer.

#include <cstring>

#include "tests/machine/NotebookFixture.h"

namespace machine_test {
namespace {

// SetUp starts the flash service before opening the NT handle, and every call in these tests goes
// through that handle.
class BiosServicesTest : public NotebookTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine.ready());
        startFlashService();
        handle = openNt();
        ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    }

    // One register call; status receives the reply's status field.
    Regs call(Regs in, uint32_t* status = nullptr) {
        // The 80-byte block carries the request and the reply. It holds a status word at offset 0
        // and the register set from offset 4, so after send both are read back from the same
        // bytes.
        Bytes block(80, 0);
        PutRegs(block, 4, in);
        EXPECT_TRUE(send(handle, machine::kIoctlBiosCall, block));
        if (status) *status = Get(block, 0);
        return GetRegs(block, 4);
    }

    // A call that must be carried out with AH = 0.
    Regs callOk(Regs in) {
        uint32_t status = 1;
        // A call passes only if the driver status is 0 and the BIOS answered with AH = 0. The hex
        // EAX/EBX in the message names the function that failed.
        Regs out = call(in, &status);
        EXPECT_EQ(status, 0u) << std::hex << in.eax << "/" << in.ebx;
        EXPECT_EQ(Ah(out), 0) << std::hex << in.eax << "/" << in.ebx;
        return out;
    }

    platform::Handle handle = platform::kINVALID_HANDLE_VALUE;
};

// These pick byte registers out of the full values. For example, EBX 0x0702 gives BH 7, and ECX
// 0x0103 gives CL 3.
uint32_t Al(const Regs& r) { return r.eax & 0xFF; }
uint32_t Bh(const Regs& r) { return (r.ebx >> 8) & 0xFF; }
uint32_t Cl(const Regs& r) { return r.ecx & 0xFF; }

// A row writes a value with set, reads it back with get and takes the answer from the byte chosen
// by output. The bios.ini entry named by key must then hold expected in decimal.
struct RoundTrip {
    const char* name;
    Regs set;
    Regs get;
    uint32_t (*output)(const Regs&);
    uint32_t expected;
    const char* key;  // bios.ini key written
};

TEST_F(BiosServicesTest, SettingsRoundTripAndPersist) {
    const RoundTrip cases[] = {
        {"memory test off", {0x9610, 0x0015}, {0x9610, 0x0215}, Al, 0, "memory_test"},
        {"silent boot on", {0x9610, 0x0116}, {0x9610, 0x0216}, Al, 1, "silent_boot"},
        {"CD-ROM boot off", {0x9610, 0x0006}, {0x9610, 0x0206}, Al, 0, "cdrom_boot"},
        {"hotkey beep off", {0x9610, 0x0021}, {0x9610, 0x0221}, Al, 0, "hotkey_beep"},
        {"boot-option byte", {0x9610, 0x012A, 0x06}, {0x9610, 0x002A}, Al, 6, "boot_options"},
        {"modem ring wake-up on", {0x9611, 0x0105}, {0x9611, 0x0205}, Al, 1, "modem_ring_wakeup"},
        {"battery-low beep off", {0x9611, 0x0008}, {0x9611, 0x0208}, Al, 0, "batt_low_beep"},
        {"sleep when low off", {0x9611, 0x0009}, {0x9611, 0x0209}, Al, 0, "sleep_when_batt_low"},
        {"display always on", {0x9611, 0x010D}, {0x9611, 0x020D}, Al, 1, "display_always_on"},
        {"power management off", {0x9611, 0x0001}, {0x9611, 0x0081}, Bh, 0, "pmu"},
        {"display timer", {0x9611, 0x0702}, {0x9611, 0x0082}, Bh, 7, "display_timer"},
        {"disk timer", {0x9611, 0x0903}, {0x9611, 0x0083}, Bh, 9, "hdd_timer"},
        {"sleep timer", {0x9611, 0x0B04}, {0x9611, 0x0084}, Bh, 11, "system_sleep_timer"},
        {"suspend timer", {0x9611, 0x0C0A}, {0x9611, 0x008A}, Bh, 12, "system_suspend_timer"},
        {"boot display", {0x9612, 0x010A, 2}, {0x9612, 0x000A}, Cl, 2, "boot_display"},
        {"display device", {0x9612, 0x010B, 3}, {0x9612, 0x000B}, Cl, 3, "display_device"},
        {"brightness", {0x9612, 0x0107, 6}, {0x9612, 0x0007}, Cl, 6, "display_brightness"},
        {"contrast", {0x9612, 0x0106, 3}, {0x9612, 0x0006}, Cl, 3, "display_contrast"},
        {"touch pad off", {0x9612, 0x000F}, {0x9612, 0x020F}, Al, 0, "touchpad"},
        {"power button",
         {0x9612, 0x0127, 0x0103},
         {0x9612, 0x0027, 0x0100},
         Cl,
         3,
         "power_button_action_1"},
    };
    // Each row also requires that the stored text changed, so every expected value must differ
    // from the machine's value before the test. Example: "display timer" sends BX 0x0702, reads BH
    // back as 7 and finds display_timer=7.
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = biosSetting(c.key);
        callOk(c.set);
        EXPECT_EQ(c.output(callOk(c.get)), c.expected);
        EXPECT_EQ(biosSetting(c.key), std::to_string(c.expected));
        EXPECT_NE(biosSetting(c.key), before);
    }
}

// Each out-of-range value is refused with status 0xFFFFFFFF. Brightness still reading "5"
// afterwards shows that a refused set writes nothing.
TEST_F(BiosServicesTest, ValuesOutsideTheirRangeAreRefused) {
    const Regs cases[] = {
        {0x9610, 0x0515},          // switch value 5
        {0x9612, 0x0107, 8},       // brightness above its range
        {0x9612, 0x0127, 0x0501},  // no power button 5
        {0x9610, 0x0302},          // no serial port 3
    };
    for (const Regs& in : cases) {
        uint32_t status = 0;
        call(in, &status);
        EXPECT_EQ(status, 0xFFFFFFFFu) << std::hex << in.eax << "/" << in.ebx;
    }
    EXPECT_EQ(biosSetting("display_brightness"), "5");
}

TEST_F(BiosServicesTest, InterfaceCheckReportsTheVersionWord) {
    // The version word is the low 16 bits of EBX. It is 0x0108 by default and follows the
    // bios_interface key. Listing bios_interface under fail turns the check into a driver failure
    // with a nonzero AH.
    EXPECT_EQ(callOk({0x9610, 0x0000}).ebx & 0xFFFF, 0x0108u);
    machine.setMachineKey("bios_interface", "0x0009");
    EXPECT_EQ(callOk({0x9610, 0x0000}).ebx & 0xFFFF, 0x0009u);
    machine.setMachineKey("fail", "bios_interface");
    uint32_t status = 0;
    Regs out = call({0x9610, 0x0000}, &status);
    EXPECT_EQ(status, 0xFFFFFFFFu);
    EXPECT_NE(Ah(out), 0);
}

TEST_F(BiosServicesTest, ParallelPortLayoutFollowsTheInterfaceVersion) {
    machine.setMachineKey("bios_interface", "0x0104");  // older: mode in DH, DMA in BH
    Regs older = callOk({0x9610, 0x0003});
    EXPECT_EQ((older.edx >> 8) & 0xFF, 1u);
    EXPECT_EQ(Bh(older), 3u);
    machine.setMachineKey("bios_interface", "0x0105");  // newer: DMA in bits 6-7 of DH
    Regs newer = callOk({0x9610, 0x0003});
    // With the newer layout, DH packs mode 1 with DMA channel 3 in bits 6-7: 1 | (3 << 6) = 0xC1.
    // The older layout reports the same 1 and 3 in separate registers.
    EXPECT_EQ((newer.edx >> 8) & 0xFF, 0xC1u);
    EXPECT_EQ(newer.ecx & 0xFFFF, 0x378u);
}

TEST_F(BiosServicesTest, InformationCallsAnswer) {
    EXPECT_EQ(Al(callOk({0x9602})), 0x40u);
    EXPECT_EQ(callOk({0x9610, 0x0022}).ecx & 0xFFFF, 256u);
    EXPECT_EQ(callOk({0x9610, 0x0001}).ebx & 0xFFFF, 850u);
    EXPECT_EQ(callOk({0x9610, 0x0102}).ecx & 0xFFFF, 0x3F8u);
    EXPECT_EQ(Al(callOk({0x9610, 0x000A, 0, 0})), 1u);
    EXPECT_EQ(callOk({0x9610, 0x0009, 0, 0}).esi & 0xFF, 63u);
    Regs range = callOk({0x9612, 0x0008});
    EXPECT_EQ(range.ecx & 0xFFFF, 0x0007u);
    callOk({0x9612, 0x000C});
    EXPECT_EQ(Ah(callOk({0x9610, 0x0012})), 0);
}

// Every unsupported function gives driver status 0xFFFFFFFF together with AH 0x86.
TEST_F(BiosServicesTest, CallsTheBiosDoesNotOfferComeBackUnsupported) {
    const Regs cases[] = {
        {0x9610, 0x0055}, {0x9613, 0x0000}, {0x9611, 0x0077}, {0x9612, 0x0099},
        {0x1234, 0x0000}, {0x9616, 0x0001},  // programming needs the programming request
    };
    for (const Regs& in : cases) {
        uint32_t status = 0;
        Regs out = call(in, &status);
        EXPECT_EQ(status, 0xFFFFFFFFu) << std::hex << in.eax << "/" << in.ebx;
        EXPECT_EQ(Ah(out), 0x86) << std::hex << in.eax << "/" << in.ebx;
    }
}

// Scan codes of A, B and 1.
const Bytes kAb1 = {0x1E, 0x30, 0x02};

// Asking (BX 0x0108) fails until the profile holds a password. Checking (BX 0x0308) compares scan
// codes, so "aB1" matches the codes for A, B and 1. A wrong password is a BIOS answer with status
// 0 and a nonzero AH, while an unmapped pointer is a driver failure with status 0xFFFFFFFF.
TEST_F(BiosServicesTest, SetupPasswordIsAskedCheckedAsScanCodesAndRemoved) {
    EXPECT_NE(Ah(call({0x9610, 0x0108})), 0) << "no password yet";
    machine.setMachineKey("setup_password", "aB1");
    EXPECT_EQ(Ah(call({0x9610, 0x0108})), 0);

    struct Check {
        const char* name;
        Bytes codes;
        uint32_t count;
        bool accepted;
    } checks[] = {
        {"right keys", kAb1, 3, true},
        {"wrong key", {0x1E, 0x30, 0x03}, 3, false},
        {"too short", kAb1, 2, false},
        {"nothing typed", kAb1, 0, false},
        {"count above eight", Bytes(9, 0x1E), 9, false},
    };
    for (const Check& c : checks) {
        // The mapping is rebuilt over the vector after its contents are assigned, so the address
        // passed in EDI-position covers the vector's current storage and the ECX count is checked
        // against it.
        Mapped typed(c.codes.size());
        typed.bytes = c.codes;
        typed.map =
            std::make_unique<platform::MappedBuffer>(typed.bytes.data(), typed.bytes.size());
        uint32_t status = 0;
        Regs out = call({0x9610, 0x0308, c.count, 0, typed.address()}, &status);
        EXPECT_EQ(Ah(out) == 0, c.accepted) << c.name;
        EXPECT_EQ(status, 0u) << c.name;
    }
    uint32_t status = 0;
    call({0x9610, 0x0308, 3, 0, 0x7FFF0000}, &status);
    EXPECT_EQ(status, 0xFFFFFFFFu) << "unmapped password bytes";

    // BX 0x0008 removes the setup password, after which asking fails again.
    callOk({0x9610, 0x0008});
    EXPECT_NE(Ah(call({0x9610, 0x0108})), 0);
}

// The power-on password is set from mapped scan codes and stored in bios.ini as upper-case text. A
// set containing a non-password key is refused and leaves the stored text as it was.
TEST_F(BiosServicesTest, PowerOnPasswordIsSetAskedAndChecked) {
    EXPECT_NE(Ah(call({0x9610, 0x0107})), 0);
    Mapped typed(3);
    typed.bytes = kAb1;
    typed.map = std::make_unique<platform::MappedBuffer>(typed.bytes.data(), 3);
    callOk({0x9610, 0x0207, 3, 0, typed.address()});
    EXPECT_EQ(biosSetting("power_on_password"), "AB1");
    EXPECT_EQ(Ah(call({0x9610, 0x0107})), 0);
    EXPECT_EQ(Ah(call({0x9610, 0x0307, 3, 0, typed.address()})), 0);
    typed.bytes[0] = 0x39;  // the space bar is no password key
    EXPECT_NE(Ah(call({0x9610, 0x0207, 3, 0, typed.address()})), 0);
    EXPECT_EQ(biosSetting("power_on_password"), "AB1");
    callOk({0x9610, 0x0007});
    EXPECT_NE(Ah(call({0x9610, 0x0107})), 0);
}

// Reading the 4-byte sequence into a 3-byte mapping is refused and leaves all three bytes at 0xEE.
// The call therefore checks the whole range before it writes anything.
TEST_F(BiosServicesTest, BootSequenceGoesThroughMappedBuffers) {
    Mapped sequence(4);
    sequence.bytes = {3, 1, 4, 2};
    callOk({0x9610, 0x0117, 0, 0, sequence.address()});
    Mapped readBack(4, 0xEE);
    callOk({0x9610, 0x0017, 0, 0, readBack.address()});
    EXPECT_EQ(readBack.bytes, sequence.bytes);
    Mapped tooSmall(3, 0xEE);
    uint32_t status = 0;
    call({0x9610, 0x0017, 0, 0, tooSmall.address()}, &status);
    EXPECT_EQ(status, 0xFFFFFFFFu);
    EXPECT_EQ(tooSmall.bytes, Bytes(3, 0xEE));
}

TEST_F(BiosServicesTest, AssetTagIsReadUpToItsEndInsideTheMapping) {
    // The 9 bytes include the terminating NUL. The 4-byte 'X' buffer has no NUL inside its
    // mapping, so that call fails and the stored tag stays unchanged.
    Mapped tag(9);
    std::memcpy(tag.bytes.data(), "INV-0042", 9);
    callOk({0x9610, 0x8113, 0, 0, tag.address()});
    EXPECT_EQ(biosSetting("asset_tag"), "INV-0042");
    Mapped unterminated(4, 'X');
    uint32_t status = 0;
    call({0x9610, 0x8113, 0, 0, unterminated.address()}, &status);
    EXPECT_EQ(status, 0xFFFFFFFFu);
    EXPECT_EQ(biosSetting("asset_tag"), "INV-0042");
}

// After brightness is set to 1 and silent boot is turned on, BX 0x0014 restores the defaults:
// brightness 5 and silent boot 0.
TEST_F(BiosServicesTest, LoadSetupDefaultPutsSettingsBack) {
    callOk({0x9612, 0x0107, 1});
    callOk({0x9610, 0x0116});
    callOk({0x9610, 0x0014});
    EXPECT_EQ(Cl(callOk({0x9612, 0x0007})), 5u);
    EXPECT_EQ(Al(callOk({0x9610, 0x0216})), 0u);
}

}  // namespace
}  // namespace machine_test
