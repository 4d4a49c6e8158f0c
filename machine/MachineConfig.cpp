/*
 * Reads machine.ini into a MachineConfig and caches the result for each path. ParseMachineConfig
 * drives a ProfileReader key by key: each reader call leaves the field at its default unless the
 * value is valid, and appends a line to problems otherwise. ReadMachineConfig wraps the parse in
 * one process-wide KeptProfile guarded by a mutex, reusing the last config while the file's stamp
 * is unchanged. OsList and FaultNames are function-local statics built on first use, and
 * ParseNumber is the one number syntax shared by every key and the fault counts.
 */
#include "machine/MachineConfig.h"

#include <cctype>
#include <mutex>
#include <string_view>

#include "base/FileStamp.h"
#include "base/Profile.h"
#include "base/TextCase.h"
#include "machine/MachineDirectory.h"
#include "machine/ScanCodes.h"

namespace machine {

namespace {

constexpr size_t kValueChars = 256;
constexpr uint32_t kLargestBootBlock = 0xFF0000;  // the largest ROM
// The largest ROM has 255 segments; with a boot block inside one, 256 blocks.
constexpr uint32_t kLastWriteBlock = 255;

// Reads and checks the profile's keys, noting each bad value with its key. The
// file is read once, when the reader is made.
class ProfileReader {
  public:
    ProfileReader(const std::string& path, MachineConfig& config) : file_(path), config_(config) {}

    // A number within [low, high] (or equal to extra); takes it only when
    // valid, and says whether it did.
    bool number(const char* key, uint32_t& value, uint32_t low, uint32_t high, const char* what,
                long extra = -1) {
        std::string text = read(key);
        // An empty or blank value returns false without noting a problem, so a missing key
        // silently keeps its default.
        if (text.empty()) return false;
        uint32_t parsed = 0;
        // extra admits one value outside the range: battery_percent=255 passes although its range
        // is 0 to 100, while 101 is reported.
        bool valid = ParseNumber(text, parsed) &&
                     ((parsed >= low && parsed <= high) || long(parsed) == extra);
        if (valid) {
            value = parsed;
        } else {
            // On failure value is untouched, so the field keeps whatever default it held before
            // the call.
            problem(key, text, what);
        }
        return valid;
    }

    // A number within [low, high], absent when the key is missing or not valid.
    void optionalNumber(const char* key, std::optional<uint32_t>& value, uint32_t low,
                        uint32_t high, const char* what) {
        uint32_t parsed = 0;
        // parsed is a scratch value, so an invalid value leaves the optional empty rather than set
        // to 0.
        if (number(key, parsed, low, high, what)) value = parsed;
    }

    void flag(const char* key, bool& value) {
        // The current value seeds the scratch, so a missing or invalid key leaves the default;
        // only 0 and 1 are accepted, and 2 is reported.
        uint32_t bit = value ? 1 : 0;
        number(key, bit, 0, 1, "1 or 0");
        value = bit != 0;
    }

    void problem(const char* key, const std::string& text, const std::string& what) {
        // The line joins the key, the trimmed text and the expectation, e.g. "model_id=ABC: not
        // valid, expected two characters".
        config_.problems.push_back(std::string(key) + "=" + text + ": not valid, expected " + what);
    }

    // The value as a buffer of kValueChars holds it, without surrounding blanks.
    std::string read(const char* key) {
        std::string value = file_.value("machine", key).value_or("");
        // A 300-character value keeps its first 255; the cut comes before trimming, so leading
        // blanks count against the limit.
        if (value.size() >= kValueChars) value.resize(kValueChars - 1);
        return std::string(base::TrimBlanks(value));
    }

  private:
    const base::ProfileFile file_;
    // The reader appends to the config it was given, so that config must outlive the reader.
    MachineConfig& config_;
};

std::vector<std::string> SplitFaults(const std::string& list) {
    std::vector<std::string> faults;
    size_t start = 0;
    // Using <= lets the loop see the item after the last comma, and an empty list still runs once;
    // empty items are dropped, so " a, ,B" gives "a" and "b".
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string_view item =
            base::TrimBlanks(std::string_view(list).substr(start, comma - start));
        if (!item.empty()) faults.push_back(base::LowerCase(item));
        start = comma + 1;
    }
    return faults;
}

bool IsKnownFault(const std::string& fault) {
    for (const std::string& name : FaultNames()) {
        if (fault == name) return true;
    }
    // Besides the plain names, only service_manager accepts a count; any decimal or 0x number
    // after the colon passes, so "service_manager:3" is known while "program:3" is not.
    const std::string counted = "service_manager:";
    uint32_t count = 0;
    return fault.rfind(counted, 0) == 0 && ParseNumber(fault.substr(counted.size()), count);
}

std::string FaultList() {
    std::string list;
    for (const std::string& name : FaultNames()) list += (list.empty() ? "" : ", ") + name;
    return list + " (service_manager:N)";
}

std::string OsNames() {
    std::string list;
    for (const OsEntry& entry : OsList())
        list += (list.empty() ? "" : ", ") + std::string(entry.name);
    return list;
}

// An empty text passes, which lets an empty setup_password through as "none".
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
    // The prefix needs at least one digit after it: "0x" alone stays decimal and fails on the x,
    // while "0x1F" gives 31.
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
        // Checking after each digit stops overflow early: result is at most 0xFFFFFFFF before the
        // step, so result*16+15 still fits in 64 bits, and "4294967296" fails on its last digit.
        result = result * base + digit;
        if (result > 0xFFFFFFFFull) return false;
    }
    value = uint32_t(result);
    return true;
}

const std::vector<OsEntry>& OsList() {
    // Fields follow OsEntry's order; the platform id in the last column decides the route in
    // isWin9xRoute.
    static const std::vector<OsEntry> list = {
        {"win32s", 3, 10, 0, 0},    {"win95", 4, 0, 950, 1},   {"win98", 4, 10, 1998, 1},
        {"winme", 4, 90, 3000, 1},  {"nt351", 3, 51, 1057, 2}, {"nt4", 4, 0, 1381, 2},
        {"win2000", 5, 0, 2195, 2}, {"winxp", 5, 1, 2600, 2},
    };
    return list;
}

const OsEntry* FindOs(const std::string& name) {
    for (const OsEntry& entry : OsList()) {
        if (base::EqualIgnoringCase(name, entry.name)) return &entry;
    }
    return nullptr;
}

const std::vector<std::string>& FaultNames() {
    static const std::vector<std::string> names = {
        "driver_open", "rom_info",        "rom_data",      "bios_interface", "program",
        "restart",     "service_manager", "process_token", "power_loss",     "program_stale"};
    return names;
}

bool MachineConfig::hasFault(const std::string& name) const {
    for (const std::string& fault : faults) {
        // A name matches itself exactly or as the name followed by a colon, so "program" does not
        // match "program_stale", while "service_manager" matches "service_manager:2".
        if (fault == name || fault.rfind(name + ":", 0) == 0) return true;
    }
    return false;
}

long MachineConfig::faultCount(const std::string& name) const {
    for (const std::string& fault : faults) {
        // Only entries with a colon are considered, and the first whose count parses wins; a plain
        // "service_manager" yields -1.
        if (fault.rfind(name + ":", 0) != 0) continue;
        uint32_t count = 0;
        if (ParseNumber(fault.substr(name.size() + 1), count)) return long(count);
    }
    return -1;
}

// Any platform id other than 2 takes the 9x route, so win32s (id 0) does too.
bool MachineConfig::isWin9xRoute() const { return osEntry().platformId != 2; }

const OsEntry& MachineConfig::osEntry() const {
    const OsEntry* entry = FindOs(os);
    // An os not in the list falls back to the win2000 entry, the same as the field's default.
    return entry ? *entry : *FindOs("win2000");
}

namespace {

MachineConfig ParseMachineConfig(const std::string& path) {
    MachineConfig config;
    ProfileReader reader(path, config);
    // An unknown os is reported and config.os keeps "win2000"; an empty one is not reported. A
    // match in another case, such as "WIN98", is stored under the list's own spelling.
    std::string os = reader.read("os");
    if (const OsEntry* entry = FindOs(os)) {
        config.os = entry->name;
    } else if (!os.empty()) {
        reader.problem("os", os, "one of " + OsNames());
    }
    // The BIOS reports the low byte of rom_flags; a long flash_part is cut to
    // what its reply holds. Both take any value.
    reader.number("rom_flags", config.romFlags, 0, 0xFFFFFFFF, "a number");
    std::string part = reader.read("flash_part");
    // An empty flash_part keeps the default part name rather than clearing it.
    if (!part.empty()) config.flashPart = part;
    reader.number("bios_interface", config.biosInterface, 0, 0xFFFF, "a word (0 to 0xFFFF)");
    std::string password = reader.read("setup_password");
    // An empty password passes both tests and means none; a 9-character password, or one with
    // punctuation, is reported, and the empty default stays.
    if (IsAlphanumeric(password) && password.size() <= kMaxPasswordKeys) {
        config.setupPassword = password;
    } else {
        reader.problem("setup_password", password,
                       "up to " + std::to_string(kMaxPasswordKeys) + " letters and digits");
    }
    reader.number("battery_percent", config.batteryPercent, 0, 100,
                  "a percentage (0 to 100, or 255 for unknown)", 255);
    reader.number("battery_flag", config.batteryFlag, 0, 0xFF, "a byte (0 to 255)");
    reader.number("ac_line", config.acLine, 0, 1, "0 (off line), 1 (on line) or 255 (unknown)",
                  255);
    reader.flag("power_status", config.powerStatus);
    reader.flag("shutdown_privilege", config.shutdownPrivilege);
    reader.number("program_seconds", config.programSeconds, 0, 3600, "0 to 3600 seconds");
    reader.number("boot_block_size", config.bootBlockSize, 0, kLargestBootBlock,
                  "0 to 0xFF0000 bytes");
    reader.optionalNumber("power_loss_block", config.powerLossBlock, 0, kLastWriteBlock,
                          "a block number (0 to 255)");
    reader.optionalNumber("program_error_block", config.programErrorBlock, 0, kLastWriteBlock,
                          "a block number (0 to 255)");
    std::string model = reader.read("model_id");
    // Exactly two characters are taken; any other non-empty length is reported, and "QN" stays.
    if (model.size() == 2) {
        config.modelId = model;
    } else if (!model.empty()) {
        reader.problem("model_id", model, "two characters");
    }
    std::string failText = reader.read("fail");
    bool unknownFault = false;
    // Known faults are kept in lower case, in order; unknown ones are dropped, and a single
    // problem line names the whole fail text, however many items were bad.
    for (const std::string& fault : SplitFaults(failText)) {
        if (IsKnownFault(fault)) {
            config.faults.push_back(fault);
        } else {
            unknownFault = true;
        }
    }
    if (unknownFault) reader.problem("fail", failText, "a comma list of " + FaultList());
    return config;
}

// The last profile read, kept while its file's stamp stays the same.
struct KeptProfile {
    std::mutex mutex;
    std::string path;
    base::FileStamp stamp;
    MachineConfig config;
    // kept stays false for a stamp that StampSettledBefore does not accept, so the next call
    // parses again even when the stamp compares equal.
    bool kept = false;
};

KeptProfile& LastProfile() {
    // A function-local static, so the cache is built on first use and shared by every thread of
    // the process.
    static KeptProfile last;
    return last;
}

}  // namespace

MachineConfig ReadMachineConfig(const std::string& dir) {
    const std::string path = MachineIniPath(dir);
    // The clock is read before the stamp is taken, so StampSettledBefore compares the stamp
    // against a moment that comes before the parse.
    const int64_t readAt = base::FileClockNowNs();
    const base::FileStamp stamp = base::StampOf(path);
    KeptProfile& last = LastProfile();
    {
        std::lock_guard<std::mutex> guard(last.mutex);
        // A copy of the cached config is returned. The lock is released before parsing, so two
        // threads may parse at once, and the last to finish overwrites the cache.
        if (last.kept && last.path == path && last.stamp == stamp) return last.config;
    }
    MachineConfig config = ParseMachineConfig(path);
    std::lock_guard<std::mutex> guard(last.mutex);
    last.path = path;
    last.stamp = stamp;
    last.config = config;
    last.kept = base::StampSettledBefore(stamp, readAt);
    return config;
}

bool WriteMachineKey(const std::string& dir, const std::string& key, const std::string& value) {
    return base::WriteIniString("machine", key, value, MachineIniPath(dir));
}

std::string DefaultMachineIniText() {
    // Each value here equals MachineConfig's default, so a new file and a missing one give the
    // same config.
    return "; The simulated notebook. Every key is optional; a missing or empty key\n"
           "; takes the default shown. A value that is not valid stops the program's\n"
           "; start and is reported by tarvik-machine show, naming the key.\n"
           "[machine]\n"
           "; Windows version: win32s, win95, win98, winme (the 9x route), nt351, nt4,\n"
           "; win2000, winxp (the NT route).\n"
           "os=win2000\n"
           "; Flags of the flash ROM; the BIOS reports the low byte (bit 1: battery\n"
           "; check wanted).\n"
           "rom_flags=0x02\n"
           "; Name of the flash part; the BIOS reports its first 26 characters.\n"
           "flash_part=SST 39SF040\n"
           "; Interface version word (0 to 0xFFFF) the BIOS reports to WSBICheck.\n"
           "bios_interface=0x0108\n"
           "; BIOS setup password: up to 8 letters and digits, kept as keyboard scan\n"
           "; codes; empty for none.\n"
           "setup_password=\n"
           "; Battery charge in percent (0 to 100; 255: unknown) and the battery flag\n"
           "; byte (1 high, 2 low, 4 critical, 8 charging, 128 no battery).\n"
           "battery_percent=100\n"
           "battery_flag=1\n"
           "; Mains power: 0 off line, 1 on line, 255 unknown.\n"
           "ac_line=1\n"
           "; Whether the system can report its power status at all (1 or 0).\n"
           "power_status=1\n"
           "; Whether the user holds the shutdown privilege (1 or 0).\n"
           "shutdown_privilege=1\n"
           "; Seconds that programming the flash ROM takes (0 to 3600). The BIOS erases\n"
           "; and writes rom.bin in place, one 64 KiB block after the other and the boot\n"
           "; block last, keeping state/flash-write while a block is being written: a\n"
           "; killed process leaves a torn ROM.\n"
           "program_seconds=2\n"
           "; Bytes at the top of the ROM that form the boot block (at most 0xFF0000).\n"
           "; A write interrupted there leaves a notebook that does not boot (the\n"
           "; driver no longer opens until \"tarvik-machine reset\"); one interrupted\n"
           "; elsewhere boots to recovery from the boot block.\n"
           "boot_block_size=0x4000\n"
           "; Block at which a write is interrupted (0 to 255; empty: none). The BIOS\n"
           "; writes the ROM in blocks numbered from 0: the 64 KiB segments from the\n"
           "; bottom, the boot block last. power_loss_block=N: the power fails once\n"
           "; block N is erased (as power_loss does half way). program_error_block=N:\n"
           "; the BIOS erases block N, gives up and reports a failure; the blocks\n"
           "; before it hold the new BIOS. Either leaves a torn ROM; a block the write\n"
           "; does not reach interrupts nothing.\n"
           "power_loss_block=\n"
           "program_error_block=\n"
           "; The notebook's model ID (two characters). A ROM of another model, or one\n"
           "; without an F segment, boots to recovery: flash calls work, every other\n"
           "; service call answers \"not supported\".\n"
           "model_id=QN\n"
           "; Injected faults, a comma list of: driver_open, rom_info, rom_data,\n"
           "; bios_interface, program, restart, service_manager (service_manager:N\n"
           "; refuses only the first N opens), power_loss (the power fails half way\n"
           "; through programming: the process ends at once, restart.log records it,\n"
           "; the ROM is left torn), program_stale (programming reports success but\n"
           "; one 64 KiB segment keeps its old bytes), process_token.\n"
           "fail=\n";
}

}  // namespace machine
