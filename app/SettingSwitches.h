#pragma once
// The setting file's switch items: "KEY=1" or "KEY=0" sets the field to 1 or 0.

#include <cstdint>
#include <string_view>

#include "core/UpdateOptions.h"

namespace tarvik {

struct SettingSwitch {
    std::string_view key;
    int32_t UpdateOptions::*field;
};

// In the order they are tried.
inline constexpr SettingSwitch kSettingSwitches[] = {
    {"KEEPDMIDATA", &UpdateOptions::keepDmiData},
    {"KEEPBUCODEDATA", &UpdateOptions::keepBuCodeData},
    {"KEEPPASSWORD", &UpdateOptions::keepPasswordData},
    {"KEEPBOOTBLOCK", &UpdateOptions::keepBootBlock},
    {"REBOOT", &UpdateOptions::rebootAfterUpdate},
    {"LOADCMOS", &UpdateOptions::loadCmosDefault},
    {"CHECKPASSWORD", &UpdateOptions::checkPassword},
    {"CHECKPOWER", &UpdateOptions::checkPower},
    {"VERIFYRELEASEDATE", &UpdateOptions::verifyReleaseDate},
    {"VERIFYSIZE", &UpdateOptions::verifySize},
    {"VERIFYMODELID", &UpdateOptions::verifyModelId},
    {"VERIFYCHECKSUM", &UpdateOptions::verifyChecksum},
    {"SHOWLOGO", &UpdateOptions::showLogo},
};

}  // namespace tarvik
