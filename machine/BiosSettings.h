#pragma once
// The settings the BIOS keeps in its CMOS, persisted as bios.ini (section
// [bios]): boot options, power and display settings, asset tag, power-on
// password. A missing or unreadable value reads as its default.

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

class BiosSettings {
  public:
    explicit BiosSettings(std::string dir) : dir_(std::move(dir)) {}

    uint32_t number(const std::string& key) const;
    bool setNumber(const std::string& key, uint32_t value);
    std::string text(const std::string& key) const;
    bool setText(const std::string& key, const std::string& value);

    // Puts every setup value back to its default; passwords and the asset
    // tag stay.
    bool loadDefaults();

  private:
    std::string dir_;
};

// Every key of bios.ini, in file order.
std::vector<std::string> BiosSettingKeys();

// The text of a new bios.ini with every key at its default.
std::string DefaultBiosSettingsText();

}  // namespace machine
