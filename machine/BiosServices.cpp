// The service groups of the BIOS: 0x9602 video memory, 0x9610 system
// information, boot options, passwords and setup, 0x9611 power management,
// 0x9612 display, pointing device and buttons. Settings persist in bios.ini.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/AddressSpace.h"
#include "machine/Bios.h"
#include "machine/BiosSettings.h"
#include "machine/ScanCodes.h"

namespace machine {

using base::AddressSpace;

namespace {

constexpr uint16_t kVideoGroup = 0x9602;
constexpr uint16_t kSystemGroup = 0x9610;
constexpr uint16_t kPowerGroup = 0x9611;
constexpr uint16_t kDisplayGroup = 0x9612;

// BH 0 and 1 set a switch and 2 reads it; any other BH is rejected.
constexpr uint8_t kReadSwitch = 2;       // BH of a switch read
// e.g. BL 0x82 reads display_timer into BH, and BL 0x02 sets it from BH.
constexpr uint8_t kReadTimerBit = 0x80;  // BL bit of a power-timer read
// Bytes read from or written to ESI by the boot-sequence call.
constexpr size_t kBootSequenceLength = 4;
// The asset tag may hold at most this many characters before its terminating zero.
constexpr size_t kAssetTagChars = 64;
constexpr uint8_t kVideoMemoryUnits = 0x40;  // 64 KiB units: 4 MiB
// Reported in CX by the system RAM call.
constexpr uint16_t kSystemRamMiB = 256;

// On/off switches: set with the value (0 or 1) in BH, read with BH = 2 into AL.
struct Switch {
    // The AX of the call; subFunction matches BL and key names the stored setting.
    uint16_t group;
    uint8_t subFunction;
    const char* key;
};
// Searched before kAnswers, by group and BL together.
constexpr Switch kSwitches[] = {
    {kSystemGroup, 0x06, "cdrom_boot"},         {kSystemGroup, 0x15, "memory_test"},
    {kSystemGroup, 0x16, "silent_boot"},        {kSystemGroup, 0x21, "hotkey_beep"},
    {kPowerGroup, 0x05, "modem_ring_wakeup"},   {kPowerGroup, 0x08, "batt_low_beep"},
    {kPowerGroup, 0x09, "sleep_when_batt_low"}, {kPowerGroup, 0x0D, "display_always_on"},
    {kDisplayGroup, 0x0F, "touchpad"},
};

// Power-management values: set with the value in BH, read with bit 7 of BL
// set, the value coming back in BH.
struct Timer {
    uint8_t subFunction;
    const char* key;
};
// Timers take any BH value; no range is checked.
constexpr Timer kTimers[] = {
    {0x01, "pmu"},
    {0x02, "display_timer"},
    {0x03, "hdd_timer"},
    {0x04, "system_sleep_timer"},
    {0x0A, "system_suspend_timer"},
};

// Display values: read with BH = 0 into CL, written with BH = 1 from CL.
struct DisplayValue {
    uint8_t subFunction;
    const char* key;
    // A written CL above maxValue is rejected; reads are not limited.
    uint8_t maxValue;
};
constexpr uint8_t kBrightnessMax = 7;
constexpr uint8_t kContrastMax = 7;
// boot_display and display_device accept 0 to 3.
constexpr DisplayValue kDisplayValues[] = {
    {0x06, "display_contrast", kContrastMax},
    {0x07, "display_brightness", kBrightnessMax},
    {0x0A, "boot_display", 3},
    {0x0B, "display_device", 3},
};

// Answers one service call: it reads the registers in in_, builds the answer in out_, and reads
// and stores settings through settings_.
class ServiceCall {
  public:
    // out_ starts as a copy of in_, so any register an answer does not set comes back as the
    // caller passed it.
    ServiceCall(const std::string& dir, const MachineConfig& config, const Registers& in)
        : dir_(dir), config_(config), settings_(dir), in_(in), out_(in) {}

    BiosReply run();

  private:
    // One member's answer: its group, its sub-function (BL) and what it does.
    struct Answer {
        uint16_t group;
        uint8_t subFunction;
        // Called through this pointer by run.
        BiosReply (ServiceCall::*reply)();
    };
    static const Answer kAnswers[];

    // Done with a nonzero status reports a negative answer (AH 1) as a completed call, unlike
    // refused.
    BiosReply done(uint8_t status = kBiosOk) {
        out_.setAh(status);
        return BiosReply{BiosStatus::Done, out_};
    }
    BiosReply refused(uint8_t status) {
        out_.setAh(status);
        return BiosReply{BiosStatus::Refused, out_};
    }
    // A failed settings write becomes a rejected refusal.
    BiosReply stored(bool written) { return written ? done() : refused(kBiosRejected); }

    BiosReply interfaceCheck() {
        // A configured bios_interface fault makes the check report the interface as not offered.
        if (config_.hasFault("bios_interface")) return refused(kBiosUnsupported);
        // BX gets the low 16 bits of the configured interface version.
        out_.setBx(uint16_t(config_.biosInterface));
        return done();
    }

    // Family, model, stepping, cache class, MHz.
    BiosReply processor() {
        out_.setCl(6);
        out_.setCh(8);
        out_.setDl(3);
        out_.setDh(1);
        out_.setBx(850);
        return done();
    }

    // Enabled, size in 16 KiB units.
    BiosReply externalCache() {
        out_.setAl(1);
        // CL 16 in 16 KiB units: 256 KiB.
        out_.setCl(16);
        return done();
    }

    BiosReply internalCache() {
        out_.setAl(1);
        out_.setCl(2);
        return done();
    }

    BiosReply powerOnPassword() { return password("power_on_password", in_.bh(), false); }
    // The key is not used here: with setup true, password reads config_.setupPassword and writes
    // setup_password to the machine file.
    BiosReply setupPassword() { return password("", in_.bh(), true); }

    // Only BH 0x81 writes the tag from ESI; any other BH is unsupported.
    BiosReply assetTagCall() { return in_.bh() == 0x81 ? assetTag() : refused(kBiosUnsupported); }

    BiosReply loadDefaults() { return stored(settings_.loadDefaults()); }

    BiosReply systemRam() {
        out_.setCx(kSystemRamMiB);
        return done();
    }

    // The boot-option byte: read with BH = 0, written from CL with BH = 1.
    BiosReply bootOptions() {
        if (in_.bh() == 0) {
            out_.setAl(uint8_t(settings_.number("boot_options")));
            return done();
        }
        if (in_.bh() == 1) return stored(settings_.setNumber("boot_options", in_.cl()));
        return refused(kBiosUnsupported);
    }

    BiosReply nt40Support() {
        // Only 0 and 1 are stored.
        if (in_.bh() > 1) return refused(kBiosRejected);
        return stored(settings_.setNumber("nt40_support", in_.bh()));
    }

    // Pointing device: 1 = built-in touch pad.
    BiosReply pointingDevice() {
        out_.setCl(1);
        return done();
    }

    // BH is stored as given, with no range check.
    BiosReply hotkeyButton() { return stored(settings_.setNumber("hotkey_button", in_.bh())); }

    // Brightness runs from CH to CL and contrast from DH to DL, the same maxima that writes of
    // display_brightness and display_contrast are held to.
    BiosReply brightnessContrastRange() {
        out_.setCh(0);
        out_.setCl(kBrightnessMax);
        out_.setDh(0);
        out_.setDl(kContrastMax);
        return done();
    }

    // Monitor check offered; AL = 0: no external monitor.
    BiosReply monitorCheck() {
        out_.setAl(0);
        return done();
    }

    BiosReply panelType() {
        out_.setAl(2);
        return done();
    }

    // The rows of the switch, timer and display-value tables; nothing when the
    // call is none of them.
    std::optional<BiosReply> tableCall() {
        for (const Switch& item : kSwitches) {
            // A row matches on the group in AX and the sub-function in BL.
            if (item.group != in_.ax() || item.subFunction != in_.bl()) continue;
            if (in_.bh() == kReadSwitch) {
                out_.setAl(uint8_t(settings_.number(item.key)));
                return done();
            }
            if (in_.bh() > 1) return refused(kBiosRejected);
            // Only BH 0 and 1 reach here.
            return stored(settings_.setNumber(item.key, in_.bh()));
        }
        if (in_.ax() == kPowerGroup) {
            for (const Timer& timer : kTimers) {
                // For each row the read form is tested first, then the write form.
                if (in_.bl() == (timer.subFunction | kReadTimerBit)) {
                    out_.setBh(uint8_t(settings_.number(timer.key)));
                    return done();
                }
                if (in_.bl() == timer.subFunction) {
                    return stored(settings_.setNumber(timer.key, in_.bh()));
                }
            }
        }
        if (in_.ax() == kDisplayGroup) {
            for (const DisplayValue& value : kDisplayValues) {
                if (in_.bl() != value.subFunction) continue;
                if (in_.bh() == 0) {
                    out_.setCl(uint8_t(settings_.number(value.key)));
                    return done();
                }
                // A BH other than 0 or 1 is unsupported here, whereas for switches it is rejected.
                if (in_.bh() != 1) return refused(kBiosUnsupported);
                if (in_.cl() > value.maxValue) return refused(kBiosRejected);
                return stored(settings_.setNumber(value.key, in_.cl()));
            }
        }
        // No row matched, so run goes on to kAnswers.
        return std::nullopt;
    }

    BiosReply serialPort() {
        const uint8_t port = in_.bh();
        static constexpr uint16_t kBases[] = {0x3F8, 0x2F8};
        static constexpr uint8_t kIrqs[] = {4, 3};
        // Only ports 1 and 2 exist: port 1 is at 0x3F8 with IRQ 4 and enabled, port 2 at 0x2F8
        // with IRQ 3 and reported disabled.
        if (port < 1 || port > 2) return refused(kBiosRejected);
        out_.setAl(port == 1 ? 1 : 0);  // enabled
        out_.setCx(kBases[port - 1]);
        out_.setDl(kIrqs[port - 1]);
        out_.setDh(0);  // mode: normal
        return done();
    }

    BiosReply parallelPort() {
        constexpr uint8_t kMode = 1;  // bidirectional
        constexpr uint8_t kDma = 3;
        out_.setAl(1);
        out_.setCx(0x378);
        out_.setDl(7);
        uint16_t version = uint16_t(config_.biosInterface);
        // Versions up to 1.4 count as older: e.g. 0x0104 gets DH 1 and BH 3, while 0x0105 gets DH
        // 0xC1, the mode in the low bits and the DMA channel in bits 6 and 7, with BH left as
        // passed.
        bool older = (version >> 8) <= 1 && (version & 0xFF) < 5;
        if (older) {
            out_.setDh(kMode);
            out_.setBh(kDma);
        } else {
            out_.setDh(uint8_t(kMode | kDma << 6));
        }
        return done();
    }

    BiosReply ideInfo() {
        const uint32_t drive = in_.edx;
        // Drives above 1 are rejected; drive 1 answers with all values zero.
        if (drive > 1) return refused(kBiosRejected);
        bool disk = drive == 0;
        out_.setCx(disk ? 10240 : 0);  // MiB
        out_.setDh(disk ? 16 : 0);     // heads
        out_.setSi(disk ? 63 : 0);     // sectors per track
        return done();
    }

    BiosReply ideType() {
        const uint32_t drive = in_.edx;
        // AL: 0 none, 1 hard disk, 5 CD-ROM drive.
        out_.setAl(drive == 0 ? 1 : drive == 1 ? 5 : 0);
        return done();
    }

    BiosReply cmosChecksum() {
        const uint8_t mode = in_.bh();
        // BH 0 answers only through AH: 0 when the checksum is marked valid and 1 otherwise, both
        // as completed calls.
        if (mode == 0)
            return done(settings_.number("cmos_checksum_valid") ? kBiosOk : kBiosRejected);
        if (mode == 1) return stored(settings_.setNumber("cmos_checksum_valid", 1));
        return refused(kBiosUnsupported);
    }

    BiosReply assetTag() {
        size_t available = 0;
        const uint8_t* text =
            AddressSpace::instance().resolveUpTo(in_.esi, kAssetTagChars + 1, available);
        if (!text) return refused(kBiosRejected);
        const uint8_t* end = std::find(text, text + available, 0);
        // e.g. bytes "AB", 0x07, "C", 0 give "AB?C"; without a zero inside the mapped bytes
        // nothing is stored.
        if (end == text + available) return refused(kBiosRejected);  // no end within bounds
        std::string tag;
        for (const uint8_t* p = text; p != end; ++p)
            tag.push_back(*p >= 0x20 && *p < 0x7F ? char(*p) : '?');
        return stored(settings_.setText("asset_tag", tag));
    }

    BiosReply bootSequence() {
        const uint8_t mode = in_.bh();
        // BH 0 fills the buffer and 1 stores it; the buffer must be mapped either way.
        if (mode > 1) return refused(kBiosUnsupported);
        uint8_t* buffer = AddressSpace::instance().resolve(in_.esi, kBootSequenceLength);
        if (!buffer) return refused(kBiosRejected);
        if (mode == 0) {
            std::string text = settings_.text("boot_sequence");
            for (size_t i = 0; i < kBootSequenceLength; ++i) {
                unsigned value = 0;
                // Each byte comes from two hex digits of the stored text, and a missing or
                // unreadable pair gives the default i + 1; e.g. stored "0301" gives 03 01 03 04,
                // and no setting gives 01 02 03 04.
                buffer[i] = i * 2 + 2 <= text.size() &&
                                    std::sscanf(text.substr(i * 2, 2).c_str(), "%2x", &value) == 1
                                ? uint8_t(value)
                                : uint8_t(i + 1);
            }
            return done();
        }
        std::string text;
        char hex[3];
        for (size_t i = 0; i < kBootSequenceLength; ++i) {
            // Each byte becomes two uppercase hex digits, e.g. 02 01 03 04 is stored as
            // "02010304"; hex has room for two digits and the zero.
            std::snprintf(hex, sizeof hex, "%02X", buffer[i]);
            text += hex;
        }
        return stored(settings_.setText("boot_sequence", text));
    }

    BiosReply resumeTimer() {
        const uint8_t mode = in_.bh();
        // BH 2 reads all six values; BH 0 or 1 writes them, storing BH itself as the mode.
        if (mode == kReadSwitch) {
            out_.setAl(uint8_t(settings_.number("resume_timer_mode")));
            out_.setCh(uint8_t(settings_.number("resume_timer_1")));
            out_.setDl(uint8_t(settings_.number("resume_timer_2")));
            out_.setDh(uint8_t(settings_.number("resume_timer_3")));
            out_.setSi(uint16_t(settings_.number("resume_timer_4")));
            out_.setDi(uint16_t(settings_.number("resume_timer_5")));
            return done();
        }
        if (mode > 1) return refused(kBiosRejected);
        // The writes stop at the first failure, which leaves earlier ones stored and makes the
        // call a refusal.
        bool ok = settings_.setNumber("resume_timer_mode", mode) &&
                  settings_.setNumber("resume_timer_1", in_.ch()) &&
                  settings_.setNumber("resume_timer_2", in_.dl()) &&
                  settings_.setNumber("resume_timer_3", in_.dh()) &&
                  settings_.setNumber("resume_timer_4", in_.si()) &&
                  settings_.setNumber("resume_timer_5", in_.di());
        return stored(ok);
    }

    BiosReply powerButtonAction() {
        const uint8_t mode = in_.bh();
        // CH picks one of two actions, 0 or 1, and names its key, e.g. power_button_action_1.
        if (in_.ch() > 1) return refused(kBiosRejected);
        std::string key = "power_button_action_" + std::to_string(in_.ch());
        if (mode == 0) {
            out_.setCl(uint8_t(settings_.number(key)));
            return done();
        }
        if (mode == 1) return stored(settings_.setNumber(key, in_.cl()));
        return refused(kBiosUnsupported);
    }

    // Setup password (kept in machine.ini) or power-on password (bios.ini).
    // BH: 0 remove, 1 ask (AH 0 when one is set), 2 set, 3 check; ESI/CX
    // carry the scan codes for 2 and 3.
    BiosReply password(const std::string& key, uint8_t mode, bool setup) {
        // The setup password is read from config_, as read when Bios was constructed, while writes
        // go to the machine file through WriteMachineKey.
        std::string current = setup ? config_.setupPassword : settings_.text(key);
        auto write = [&](const std::string& text) {
            return setup ? WriteMachineKey(dir_, "setup_password", text)
                         : settings_.setText(key, text);
        };
        switch (mode) {
            case 0:
                return stored(write(""));
            case 1:
                // Mode 1 completes in both cases; only AH tells whether a password is set.
                return done(current.empty() ? kBiosRejected : kBiosOk);
            case 2:
            case 3:
                break;
            default:
                return refused(kBiosUnsupported);
        }
        uint16_t count = in_.cx();
        // More than kMaxPasswordKeys scan codes give a completed call with AH 1, not a refusal.
        if (count > kMaxPasswordKeys) return done(kBiosRejected);
        const uint8_t* bytes = AddressSpace::instance().resolve(in_.esi, count);
        // A count of zero needs no mapped buffer and gives an empty list.
        if (!bytes && count > 0) return refused(kBiosRejected);
        std::vector<uint8_t> typed(bytes, bytes + count);
        if (mode == 2) {
            std::optional<std::string> text = PasswordText(typed);
            // Scan codes that PasswordText cannot turn into text are rejected without writing
            // anything.
            if (!text) return done(kBiosRejected);
            return stored(write(*text));
        }
        std::optional<std::vector<uint8_t>> expected = PasswordScanCodes(current);
        // The stored password's scan codes are compared with the typed ones byte for byte; a
        // stored text that PasswordScanCodes cannot convert never matches.
        return done(expected && *expected == typed ? kBiosOk : kBiosRejected);
    }

    // Refers to Bios::dir_, as config_ refers to Bios::config_, so a ServiceCall must not outlive
    // its Bios.
    const std::string& dir_;
    const MachineConfig& config_;
    // Built from dir for each call.
    BiosSettings settings_;
    Registers in_;
    Registers out_;
};

// Every member's answer besides the switch, timer and display-value tables.
const ServiceCall::Answer ServiceCall::kAnswers[] = {
    {kSystemGroup, 0x00, &ServiceCall::interfaceCheck},
    {kSystemGroup, 0x01, &ServiceCall::processor},
    {kSystemGroup, 0x02, &ServiceCall::serialPort},
    {kSystemGroup, 0x03, &ServiceCall::parallelPort},
    {kSystemGroup, 0x04, &ServiceCall::externalCache},
    {kSystemGroup, 0x05, &ServiceCall::internalCache},
    {kSystemGroup, 0x07, &ServiceCall::powerOnPassword},
    {kSystemGroup, 0x08, &ServiceCall::setupPassword},
    {kSystemGroup, 0x09, &ServiceCall::ideInfo},
    {kSystemGroup, 0x0A, &ServiceCall::ideType},
    {kSystemGroup, 0x12, &ServiceCall::cmosChecksum},
    {kSystemGroup, 0x13, &ServiceCall::assetTagCall},
    {kSystemGroup, 0x14, &ServiceCall::loadDefaults},
    {kSystemGroup, 0x17, &ServiceCall::bootSequence},
    {kSystemGroup, 0x22, &ServiceCall::systemRam},
    {kSystemGroup, 0x2A, &ServiceCall::bootOptions},
    {kPowerGroup, 0x06, &ServiceCall::resumeTimer},
    {kPowerGroup, 0x11, &ServiceCall::nt40Support},
    {kDisplayGroup, 0x01, &ServiceCall::pointingDevice},
    {kDisplayGroup, 0x05, &ServiceCall::hotkeyButton},
    {kDisplayGroup, 0x08, &ServiceCall::brightnessContrastRange},
    {kDisplayGroup, 0x0C, &ServiceCall::monitorCheck},
    {kDisplayGroup, 0x0D, &ServiceCall::panelType},
    {kDisplayGroup, 0x27, &ServiceCall::powerButtonAction},
};

BiosReply ServiceCall::run() {
    // Every 0x9602 call, whatever its BL, reports the video memory in AL.
    if (in_.ax() == kVideoGroup) {
        out_.setAl(kVideoMemoryUnits);
        return done();
    }
    // The tables are tried before kAnswers; no pair of group and BL appears in both.
    if (auto reply = tableCall()) return *reply;
    for (const Answer& answer : kAnswers) {
        if (answer.group == in_.ax() && answer.subFunction == in_.bl()) {
            return (this->*answer.reply)();
        }
    }
    // A group or BL that nothing lists is refused as unsupported.
    return refused(kBiosUnsupported);
}

}  // namespace

// A fresh ServiceCall per call, so no register copy or settings object carries over from one call
// to the next.
BiosReply Bios::serviceCall(const Registers& in) { return ServiceCall(dir_, config_, in).run(); }

}  // namespace machine
