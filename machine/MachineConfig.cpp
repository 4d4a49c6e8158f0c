#include "machine/MachineConfig.h"

#include <cctype>

#include "machine/MachineDirectory.h"
#include "machine/ScanCodes.h"
#include "platform/Profile.h"
#include "platform/TextCase.h"

namespace machine {

namespace {

constexpr size_t kValueChars = 256;

std::string ReadKey(const std::string& dir, const char* key) {
    char buffer[kValueChars] = {};
    platform::GetPrivateProfileString("machine", key, "", buffer, sizeof buffer,
                                      MachineIniPath(dir));
    return std::string(platform::TrimBlanks(buffer));
}

void ReadNumber(const std::string& dir, const char* key, uint32_t& value) {
    uint32_t parsed = 0;
    if (ParseNumber(ReadKey(dir, key), parsed)) value = parsed;
}

std::vector<std::string> SplitFaults(const std::string& list) {
    std::vector<std::string> faults;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string_view item =
            platform::TrimBlanks(std::string_view(list).substr(start, comma - start));
        if (!item.empty()) faults.push_back(platform::LowerCase(item));
        start = comma + 1;
    }
    return faults;
}

bool IsAlphanumeric(const std::string& text) {
    for (unsigned char c : text) {
        if (!std::isalnum(c)) return false;
    }
    return true;
}

}  // namespace

bool ParseNumber(const std::string& text, uint32_t& value) {
    if (text.empty()) return false;
    int base = 10;
    size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    uint64_t result = 0;
    for (size_t i = start; i < text.size(); ++i) {
        int digit;
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        } else {
            return false;
        }
        result = result * base + digit;
        if (result > 0xFFFFFFFFull) return false;
    }
    value = uint32_t(result);
    return true;
}

bool MachineConfig::hasFault(const std::string& name) const {
    for (const std::string& fault : faults) {
        if (fault == name || fault.rfind(name + ":", 0) == 0) return true;
    }
    return false;
}

long MachineConfig::faultCount(const std::string& name) const {
    for (const std::string& fault : faults) {
        if (fault.rfind(name + ":", 0) != 0) continue;
        uint32_t count = 0;
        if (ParseNumber(fault.substr(name.size() + 1), count)) return long(count);
    }
    return -1;
}

bool MachineConfig::isWin9xRoute() const {
    return os == "win32s" || os == "win95" || os == "win98" || os == "winme";
}

MachineConfig ReadMachineConfig(const std::string& dir) {
    MachineConfig config;
    std::string os = platform::LowerCase(ReadKey(dir, "os"));
    static const char* const kKnownOs[] = {"win32s", "win95", "win98",   "winme",
                                           "nt351",  "nt4",   "win2000", "winxp"};
    for (const char* known : kKnownOs) {
        if (os == known) config.os = os;
    }
    ReadNumber(dir, "rom_flags", config.romFlags);
    std::string part = ReadKey(dir, "flash_part");
    if (!part.empty()) config.flashPart = part;
    ReadNumber(dir, "bios_interface", config.biosInterface);
    std::string password = ReadKey(dir, "setup_password");
    if (IsAlphanumeric(password) && password.size() <= kMaxPasswordKeys) {
        config.setupPassword = password;
    }
    ReadNumber(dir, "battery_percent", config.batteryPercent);
    ReadNumber(dir, "battery_flag", config.batteryFlag);
    uint32_t privilege = 1;
    ReadNumber(dir, "shutdown_privilege", privilege);
    config.shutdownPrivilege = privilege != 0;
    ReadNumber(dir, "program_seconds", config.programSeconds);
    ReadNumber(dir, "boot_block_size", config.bootBlockSize);
    std::string model = ReadKey(dir, "model_id");
    if (!model.empty()) config.modelId = model.substr(0, 2);
    config.faults = SplitFaults(ReadKey(dir, "fail"));
    return config;
}

bool WriteMachineKey(const std::string& dir, const std::string& key, const std::string& value) {
    return platform::WritePrivateProfileString("machine", key, value, MachineIniPath(dir));
}

std::string DefaultMachineIniText() {
    return "; The simulated notebook. Every key is optional; a missing or unreadable\n"
           "; value takes the default shown.\n"
           "[machine]\n"
           "; Windows version: win32s, win95, win98, winme (the 9x route), nt351, nt4,\n"
           "; win2000, winxp (the NT route).\n"
           "os=win2000\n"
           "; Flag byte of the flash ROM the BIOS reports (bit 1: battery check wanted).\n"
           "rom_flags=0x02\n"
           "; Name of the flash part, at most 26 characters.\n"
           "flash_part=SST 39SF040\n"
           "; Interface version word the BIOS reports to WSBICheck.\n"
           "bios_interface=0x0108\n"
           "; BIOS setup password: up to 8 letters and digits, kept as keyboard scan\n"
           "; codes; empty for none.\n"
           "setup_password=\n"
           "; Battery charge in percent (255: unknown) and the battery flag byte\n"
           "; (1 high, 2 low, 4 critical, 8 charging, 128 no battery).\n"
           "battery_percent=100\n"
           "battery_flag=1\n"
           "; Whether the user holds the shutdown privilege (1 or 0).\n"
           "shutdown_privilege=1\n"
           "; Seconds that programming the flash ROM takes. The BIOS erases and writes\n"
           "; rom.bin in place, one 64 KiB block after the other and the boot block\n"
           "; last, keeping state/flash-write while a block is being written: a\n"
           "; killed process leaves a torn ROM.\n"
           "program_seconds=2\n"
           "; Bytes at the top of the ROM that form the boot block. A write interrupted\n"
           "; there leaves a notebook that does not boot (the driver no longer opens\n"
           "; until \"tarvik-machine reset\"); one interrupted elsewhere boots to\n"
           "; recovery from the boot block.\n"
           "boot_block_size=0x4000\n"
           "; The notebook's model ID (two characters). A ROM of another model, or one\n"
           "; without an F segment, boots to recovery: flash calls work, every other\n"
           "; service call answers \"not supported\".\n"
           "model_id=QN\n"
           "; Injected faults, a comma list of: driver_open, rom_info, rom_data,\n"
           "; bios_interface, program, restart, service_manager (service_manager:N\n"
           "; refuses only the first N opens), power_loss (the power fails half way\n"
           "; through programming: the process ends at once, restart.log records it,\n"
           "; the ROM is left torn), program_stale (programming reports success but\n"
           "; one 64 KiB segment keeps its old bytes).\n"
           "fail=\n";
}

}  // namespace machine
