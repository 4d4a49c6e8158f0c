/*
 * Reads and writes the [bios] section of the machine directory's settings file, one value per key.
 * A single table lists every known key, its default and whether the setup defaults reset it. Each
 * read goes to the file anew and falls back to the table's default when the file lacks the key.
 * Numbers are stored as text: they are parsed on read and written in decimal. The same table gives
 * the key list and the text of a new file, both in table order.
 */
#include "machine/BiosSettings.h"

#include "base/Profile.h"
#include "base/TextCase.h"
#include "machine/MachineConfig.h"
#include "machine/MachineDirectory.h"

namespace machine {

namespace {

constexpr const char* kSection = "bios";
// The size of the buffer that text() hands the INI reader for one value.
constexpr size_t kValueChars = 256;

// One row of kSettings; setupValue decides whether loadDefaults rewrites the key.
struct Setting {
    const char* key;
    const char* defaultValue;
    bool setupValue;  // reset by "load setup defaults"
};

// Every key of bios.ini, with its default.
constexpr Setting kSettings[] = {
    {"boot_options", "0x00", true},       // 0x9610/0x2A: bit 0 simple boot, bit 1 fast POST off
    {"boot_sequence", "01020304", true},  // 0x9610/0x17: device codes, first boots first
    {"cdrom_boot", "1", true},
    {"memory_test", "1", true},
    {"silent_boot", "0", true},
    {"hotkey_beep", "1", true},
    {"pmu", "1", true},
    {"modem_ring_wakeup", "0", true},
    {"resume_timer_mode", "0", true},
    {"resume_timer_1", "0", true},
    {"resume_timer_2", "0", true},
    {"resume_timer_3", "0", true},
    {"resume_timer_4", "0", true},
    {"resume_timer_5", "0", true},
    {"batt_low_beep", "1", true},
    {"sleep_when_batt_low", "1", true},
    {"display_always_on", "0", true},
    {"display_timer", "2", true},
    {"hdd_timer", "3", true},
    {"system_sleep_timer", "4", true},
    {"system_suspend_timer", "5", true},
    {"nt40_support", "0", true},
    {"touchpad", "1", true},
    {"power_button_action_0", "0", true},
    {"power_button_action_1", "0", true},
    {"boot_display", "1", true},
    {"display_device", "1", true},
    {"display_brightness", "5", true},
    {"display_contrast", "5", true},
    {"hotkey_button", "0", true},
    {"cmos_checksum_valid", "1", false},
    {"load_cmos_defaults", "0", false},  // noted by programming with flag bit 1
    {"asset_tag", "", false},
    {"power_on_password", "", false},  // letters and digits, kept as scan codes
};

// Linear, case-insensitive lookup in kSettings; nullptr for a key the table lacks, which then
// reads with an empty default.
const Setting* Find(const std::string& key) {
    for (const Setting& setting : kSettings) {
        if (base::EqualIgnoringCase(setting.key, key)) return &setting;
    }
    return nullptr;
}

}  // namespace

std::string BiosSettings::text(const std::string& key) const {
    const Setting* setting = Find(key);
    std::string fallback = setting ? setting->defaultValue : "";
    char buffer[kValueChars] = {};
    // Reads from the file on every call, with no cache, so a value written by setText is seen at
    // once.
    base::ReadIniString(kSection, key, fallback, buffer, sizeof buffer, BiosSettingsPath(dir_));
    return std::string(base::TrimBlanks(buffer));
}

uint32_t BiosSettings::number(const std::string& key) const {
    uint32_t value = 0;
    // A stored value that does not parse falls back to the table default, then to 0; e.g.
    // display_timer=abc reads as 2, and an unknown key with unparseable text reads as 0.
    if (ParseNumber(text(key), value)) return value;
    const Setting* setting = Find(key);
    if (setting && ParseNumber(setting->defaultValue, value)) return value;
    return 0;
}

bool BiosSettings::setNumber(const std::string& key, uint32_t value) {
    // Stored as decimal text, which number() parses back on read.
    return setText(key, std::to_string(value));
}

bool BiosSettings::setText(const std::string& key, const std::string& value) {
    return base::WriteIniString(kSection, key, value, BiosSettingsPath(dir_));
}

bool BiosSettings::loadDefaults() {
    bool ok = true;
    for (const Setting& setting : kSettings) {
        // ok is put second so that a failed write does not short-circuit the writes of the
        // remaining keys; the result is false if any write failed.
        if (setting.setupValue) ok = setText(setting.key, setting.defaultValue) && ok;
    }
    // load_cmos_defaults is not a setup value, so the loop skips it and it is cleared here
    // separately.
    return setNumber("load_cmos_defaults", 0) && ok;
}

std::vector<std::string> BiosSettingKeys() {
    std::vector<std::string> keys;
    // Keys come out in kSettings order.
    for (const Setting& setting : kSettings) keys.push_back(setting.key);
    return keys;
}

std::string DefaultBiosSettingsText() {
    std::string text =
        "; Settings the simulated BIOS keeps in its CMOS; written by the BIOS services.\n"
        "[bios]\n";
    for (const Setting& setting : kSettings) {
        // One key=default line per row; a key with an empty default comes out as, e.g.,
        // "asset_tag=" with nothing after the sign.
        text += std::string(setting.key) + "=" + setting.defaultValue + "\n";
    }
    return text;
}

}  // namespace machine
