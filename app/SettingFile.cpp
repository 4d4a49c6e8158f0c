/*
 * Loads the setting file's first bytes, applies them to the process options and names each item
 * that was not applied on standard error.
 */
#include "app/SettingFile.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "os/Files.h"

namespace tarvik {

void readSettingFile() {
    std::vector<uint8_t> data;
    if (!platform::ReadFilePrefix(std::string(kSettingFileName), kSettingFileBytes, data)) {
        return;
    }
    // Cleared only after a successful read, so a missing file keeps the previous list.
    process.ignoredSettingItems.clear();
    ApplySettingData(data, process.options, &process.ignoredSettingItems);
    for (const std::string& item : process.ignoredSettingItems) {
        std::fprintf(stderr, "Tarvik: %s: item ignored, it fits no rule: %s\n",
                     std::string(kSettingFileName).c_str(), item.c_str());
    }
}

}  // namespace tarvik
