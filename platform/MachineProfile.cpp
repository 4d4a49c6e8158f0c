/*
 * Reads keys from the [machine] section of machine.ini in the environment's machine directory.
 * MachineSetting fetches and trims a key's text, and MachineNumber and MachineFault each parse
 * that text, as a 32-bit number or as a comma list of fault names.
 */
#include "platform/MachineProfile.h"

#include <string_view>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/TextCase.h"

namespace platform {

namespace {

constexpr size_t kSettingChars = 1024;

}  // namespace

std::string MachineSetting(const char* key, const char* def) {
    const std::string& machineDir = CurrentEnvironment().machineDir;
    // Without a machine directory no file is read, and every key gives its default.
    if (machineDir.empty()) return def;
    char buffer[kSettingChars];
    GetPrivateProfileString("machine", key, "", buffer, sizeof buffer,
                            JoinPath(machineDir, "machine.ini"));
    std::string_view value = TrimBlanks(buffer);
    return value.empty() ? std::string(def) : std::string(value);
}

uint32_t MachineNumber(const char* key, uint32_t def) {
    std::string text = MachineSetting(key, "");
    std::string_view digits = text;
    unsigned base = 10;
    // The prefix needs at least one digit after it, so "0x" alone stays decimal and gives def at
    // the 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return def;
    uint64_t number = 0;
    for (char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return def;
        }
        if (digit >= base) return def;
        number = number * base + digit;
        // Checked after each digit so the 64-bit total never overflows; "4294967296" passes the
        // limit at its last digit and gives def.
        if (number > 0xFFFFFFFFu) return def;
    }
    return static_cast<uint32_t>(number);
}

bool MachineFault(const char* name) {
    std::string list = MachineSetting("fail", "");
    std::string_view rest = list;
    // Each entry is trimmed and compared; with "disk, Net" the name "net" matches on the second
    // pass.
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        if (EqualIgnoringCase(TrimBlanks(rest.substr(0, comma)), name)) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace platform
