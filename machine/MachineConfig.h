#pragma once
// The notebook's profile: machine.ini, section [machine]. machine/ is its only
// reader: it owns every key, every fault name and the list of Windows
// versions. Every key is optional; a missing or empty key takes its default.
// A value that is not valid (a number out of its range, an unknown name) is
// reported in `problems`, naming the key, and the field keeps its default: the
// program's start and `tarvik-machine show` report it instead of running on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

// One Windows version of the "os" key: its name and what the version query
// returns for it.
struct OsEntry {
    const char* name;
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;
    uint32_t platformId;  // 0 Win32s, 1 Windows 95 family, 2 NT family
};
// win32s, win95, win98, winme (the 9x route), nt351, nt4, win2000, winxp.
const std::vector<OsEntry>& OsList();
// The entry called name (any case); null for a name not in the list.
const OsEntry* FindOs(const std::string& name);

// The faults "fail" may name; "service_manager" may carry a count
// ("service_manager:N").
const std::vector<std::string>& FaultNames();

struct MachineConfig {
    std::string os = "win2000";
    uint32_t romFlags = 0x02;
    std::string flashPart = "SST 39SF040";
    uint32_t biosInterface = 0x0108;
    std::string setupPassword;  // letters and digits; empty: none
    uint32_t batteryPercent = 100;
    uint32_t batteryFlag = 1;
    uint32_t acLine = 1;
    bool powerStatus = true;  // whether the power status can be asked at all
    bool shutdownPrivilege = true;
    uint32_t programSeconds = 2;
    uint32_t bootBlockSize = 0x4000;
    std::string modelId = "QN";  // the notebook's model; a ROM of another boots to recovery
    // The write block (0 first, in the order they are written) at which the
    // power fails, or the BIOS gives up and reports a failure; none: never.
    std::optional<uint32_t> powerLossBlock;
    std::optional<uint32_t> programErrorBlock;
    std::vector<std::string> faults;  // lower case, as written in "fail"
    // One line for each key whose value is not valid, e.g.
    // "battery_percent=300: ...". Empty for a sound profile.
    std::vector<std::string> problems;

    // Whether the named fault is injected ("service_manager" also matches
    // "service_manager:N").
    bool hasFault(const std::string& name) const;
    // N of "service_manager:N"; -1 when the fault is absent or has no count.
    long faultCount(const std::string& name) const;
    // The 9x route: win32s, win95, win98, winme.
    bool isWin9xRoute() const;
    // The version query's answer for os.
    const OsEntry& osEntry() const;
};

// The profile of dir/machine.ini. The file is read again only when it changed
// since the last read (its identity, size or change times differ).
MachineConfig ReadMachineConfig(const std::string& dir);

// The text of a new machine.ini: every key with its default and a comment.
std::string DefaultMachineIniText();

// Writes one key of [machine]; false when the file cannot be written.
bool WriteMachineKey(const std::string& dir, const std::string& key, const std::string& value);

// A number written in decimal or as 0x-hexadecimal; false for anything else.
bool ParseNumber(const std::string& text, uint32_t& value);

}  // namespace machine
