/*
 * Builds the text that the machine tool prints and runs its create, show and reset commands.
 * RunMachineTool checks the arguments. For show, it also requires an existing directory whose
 * machine.ini reports no problems. It then installs the directory as the platform environment
 * through InitEnvironmentReporting, and only after that resets or describes. DescribeMachine joins
 * fixed sections in order: damaged files, boot line, ROM, profile, BIOS settings, services,
 * registry and restarts. Each section is a heading line followed by label lines aligned by Line,
 * and the registry section reads through the installed environment rather than a directory
 * argument.
 */
#include "tools/machine/MachineReport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "base/Files.h"
#include "image/ImageScan.h"
#include "machine/BiosSettings.h"
#include "machine/BootModel.h"
#include "machine/MachineConfig.h"
#include "machine/MachineDirectory.h"
#include "machine/RomFile.h"
#include "machine/ServiceState.h"
#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "os/NotebookCheck.h"
#include "os/Registry.h"

namespace tarvik::machinetool {

namespace {

// Subkeys of this path under LocalMachine are listed as installed services.
constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

// Lowercase hex without padding, so 255 gives "0xff"; 16 bytes hold the longest value,
// "0xffffffff", plus its terminator.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Pads "  label:" with spaces to 24 characters, keeping at least one space. For "size", "  size:"
// has 7 characters, so the value starts in column 25. A 30-character label gives 33 characters
// plus one space.
std::string Line(const std::string& label, const std::string& value) {
    std::string line = "  " + label + ":";
    line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
    return line + value + "\n";
}

std::string DescribeRom(const std::string& dir, const machine::MachineConfig& config) {
    std::string text = "ROM (rom.bin)\n";
    std::optional<std::vector<uint8_t>> rom = machine::ReadRomFile(dir);
    // Without a readable ROM the section ends with this single line and no identification fields.
    if (!rom) return text + "  unreadable, or its size is no multiple of 64 KiB\n";
    BiosImageInfo info;
    // info only points into *rom, so rom must stay alive while both calls below fill info's
    // fields.
    info.data = rom->data();
    info.length = uint32_t(rom->size());
    ScanBiosImage(info);
    ComputeImageChecksum(info);
    text += Line("size", std::to_string(rom->size()) + " bytes (" +
                             std::to_string(rom->size() / machine::kSegmentSize) +
                             " segments of 64 KiB)");
    text += Line("physical address", Hex(machine::RomPhysicalAddress(uint32_t(rom->size()))));
    text += Line("flash part", config.flashPart);
    text += Line("version", std::string(info.version));
    text += Line("serial", std::string(info.serialNo));
    text += Line("model ID", info.modelId);
    text += Line("release date", std::string(info.releaseDate));
    // Valid when the low byte is zero, so a checksum of 0x1200 is valid and 0x12ff is invalid.
    text += Line("checksum",
                 Hex(info.checksum) + ((info.checksum & 0xFF) == 0 ? " (valid)" : " (invalid)"));
    return text;
}

std::string DescribeProfile(const machine::MachineConfig& config) {
    std::string faults;
    // Faults are joined with commas and no spaces, so {"a","b"} gives "a,b".
    for (const std::string& fault : config.faults) faults += (faults.empty() ? "" : ",") + fault;
    return "Profile (machine.ini)\n" + Line("os", config.os) +
           Line("rom_flags", Hex(config.romFlags)) +
           Line("bios_interface", Hex(config.biosInterface)) +
           Line("setup_password", config.setupPassword.empty() ? "(none)" : config.setupPassword) +
           Line("battery", std::to_string(config.batteryPercent) + " %, flag " +
                               std::to_string(config.batteryFlag)) +
           Line("ac_line", std::to_string(config.acLine)) +
           Line("power_status", config.powerStatus ? "1" : "0") +
           Line("shutdown_privilege", config.shutdownPrivilege ? "1" : "0") +
           Line("program_seconds", std::to_string(config.programSeconds)) +
           Line("boot_block_size", Hex(config.bootBlockSize)) + Line("model_id", config.modelId) +
           Line("fail", faults.empty() ? "(none)" : faults);
}

std::string DescribeSettings(const std::string& dir) {
    machine::BiosSettings settings(dir);
    std::string text = "BIOS settings (bios.ini)\n";
    // One line for each key, in the order BiosSettingKeys returns them.
    for (const std::string& key : machine::BiosSettingKeys()) text += Line(key, settings.text(key));
    return text;
}

std::string ValueText(const platform::RegValue& value) {
    // A dword is used only when it has exactly 4 bytes, assembled little-endian: bytes 78 56 34 12
    // give 0x12345678. Any other size falls through to the hex form.
    if (value.type == platform::kREG_DWORD && value.data.size() == 4) {
        uint32_t v = uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 |
                     uint32_t(value.data[2]) << 16 | uint32_t(value.data[3]) << 24;
        return "dword " + Hex(v);
    }
    if (value.type == platform::kREG_SZ) {
        std::string text(value.data.begin(), value.data.end());
        // Cut at the first NUL; when there is none, find returns npos and the whole string is
        // kept.
        return "\"" + text.substr(0, text.find('\0')) + "\"";
    }
    std::string hex = "hex";
    // At most 32 bytes are shown, the first after a colon and the rest after commas: {0x01, 0xab}
    // gives "hex:01,ab". Empty data gives just "hex", and more than 32 bytes end in ",...".
    for (size_t i = 0; i < value.data.size() && i < 32; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%c%02x", i ? ',' : ':', value.data[i]);
        hex += byte;
    }
    return hex + (value.data.size() > 32 ? ",..." : "");
}

std::string DescribeServices(const std::string& dir) {
    std::string text = "Services\n";
    std::vector<std::string> names =
        platform::RegSubKeys(platform::RegRoot::LocalMachine, kServicesKey);
    if (names.empty()) text += "  (none installed)\n";
    for (const std::string& name : names) {
        // The names come from the registry, but the running state of each is looked up in dir.
        text += Line(name, machine::IsServiceRunningIn(dir, name) ? "running" : "stopped");
    }
    return text;
}

// Walks the key depth-first. The bracketed header appears only when the key has values, so a key
// that only holds subkeys prints nothing for itself. Subkeys are still walked when the key itself
// cannot be opened.
void DescribeKey(platform::RegRoot root, const std::string& rootName, const std::string& path,
                 std::string& text) {
    platform::RegKey key;
    if (key.open(root, path) == platform::kERROR_SUCCESS) {
        std::vector<std::string> names = key.valueNames();
        if (!names.empty()) text += "  [" + rootName + "\\" + path + "]\n";
        for (const std::string& name : names) {
            std::optional<platform::RegValue> value = key.queryValue(name);
            if (value) text += "    \"" + name + "\" = " + ValueText(*value) + "\n";
        }
        key.close();
    }
    for (const std::string& sub : platform::RegSubKeys(root, path)) {
        DescribeKey(root, rootName, path + "\\" + sub, text);
    }
}

std::string DescribeRegistry() {
    std::string text = "Registry (registry.reg)\n";
    // The order is HKLM\SOFTWARE, HKCU\SOFTWARE, HKLM\SYSTEM, then HKCU\SYSTEM.
    for (const char* top : {"SOFTWARE", "SYSTEM"}) {
        DescribeKey(platform::RegRoot::LocalMachine, "HKEY_LOCAL_MACHINE", top, text);
        DescribeKey(platform::RegRoot::CurrentUser, "HKEY_CURRENT_USER", top, text);
    }
    return text;
}

std::string DescribeRestarts(const std::string& dir) {
    // A missing log leaves the stream failed, so the loop does not run and both counts are zero.
    std::ifstream log(machine::RestartLogPath(dir));
    size_t requests = 0;
    size_t powerLosses = 0;
    for (std::string line; std::getline(log, line);) {
        // rfind at position 0 is a prefix test. Lines starting with power_loss count as power
        // losses, other non-empty lines as accepted requests, and empty lines are skipped.
        if (line.rfind("power_loss", 0) == 0) {
            ++powerLosses;
        } else if (!line.empty()) {
            ++requests;
        }
    }
    return "Restart requests (restart.log)\n" + Line("accepted", std::to_string(requests)) +
           Line("power losses", std::to_string(powerLosses));
}

bool IsDirectory(const std::string& dir) {
    std::error_code error;
    // The error_code overload turns a failed check into false instead of an exception.
    return std::filesystem::is_directory(dir, error);
}

const char kUsage[] =
    "usage: tarvik-machine create DIR   make a simulated notebook with the demo ROM\n"
    "       tarvik-machine show DIR     describe its ROM, settings, services, registry\n"
    "       tarvik-machine reset DIR    put back the demo ROM and the default settings\n";

}  // namespace

std::string DescribeProblems(const std::string& dir) {
    const std::vector<std::string> damaged =
        platform::DamagedNotebookFiles(machine::TheSimulatedNotebook(), dir);
    // An empty string lets DescribeMachine add no section when nothing is damaged.
    if (damaged.empty()) return std::string();
    std::string text = "Damaged files\n";
    for (const std::string& line : damaged) text += "  " + line + "\n";
    return text;
}

std::string DescribeMachine(const std::string& dir) {
    machine::MachineConfig config = machine::ReadMachineConfig(dir);
    return "Machine directory " + dir + "\n" + DescribeProblems(dir) +
           machine::BootLine(machine::AssessBoot(dir)) + "\n" + DescribeRom(dir, config) +
           DescribeProfile(config) + DescribeSettings(dir) + DescribeServices(dir) +
           DescribeRegistry() + DescribeRestarts(dir);
}

int RunMachineTool(int argc, const char* const* argv, std::string& out, std::string& err) {
    // Exactly a command and a directory are accepted; anything else prints the usage with exit
    // code 2.
    if (argc != 3) {
        err = kUsage;
        return 2;
    }
    std::string command = argv[1];
    std::string dir = argv[2];
    if (command != "create" && command != "show" && command != "reset") {
        err = kUsage;
        return 2;
    }
    if (command == "create" &&
        base::KindOfEntry(machine::MachineIniPath(dir)) != base::EntryKind::Missing) {
        err = "tarvik-machine: " + dir +
              " is a simulated notebook already; nothing was changed (tarvik-machine reset " + dir +
              " puts back the demo ROM and the default settings)\n";
        return 1;
    }
    if (command == "show" && !IsDirectory(dir)) {
        err = "tarvik-machine: no machine directory " + dir + "\n";
        return 1;
    }
    if (command == "show") {
        // A value that is not valid is an error naming its key, never shown as
        // the default that would be used in its place.
        for (const std::string& problem : machine::ReadMachineConfig(dir).problems) {
            err += "tarvik-machine: " + machine::MachineIniPath(dir) + ": " + problem + "\n";
        }
        if (!err.empty()) return 1;
    }
    platform::Environment environment;
    environment.machineDir = dir;
    environment.notebook = &machine::TheSimulatedNotebook();
    // Apart from the machine.ini check above, create differs from reset here only by this flag.
    environment.adoptFolder = command == "create";
    std::string problem;
    // The environment must be installed before reset or describe, because DescribeRegistry takes
    // no directory and reads whatever is installed.
    if (!platform::InitEnvironmentReporting(environment, problem)) {
        err = "tarvik-machine: " + problem + "\n";
        return 1;
    }
    if (command == "reset" && !machine::ResetMachineDirectory(dir)) {
        err = "tarvik-machine: cannot reset " + dir + "\n";
        return 1;
    }
    if (command == "show") {
        out = DescribeMachine(dir);
    } else {
        // Create and reset print a single confirmation line.
        out = (command == "create" ? "Created " : "Reset ") + dir + "\n";
    }
    return 0;
}

}  // namespace tarvik::machinetool
