#include "app/SettingFile.h"

#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "platform/Files.h"

namespace tarvik {

void readSettingFile() {
    std::vector<uint8_t> data;
    if (!platform::ReadFilePrefix(std::string(kSettingFileName), kSettingFileBytes, data)) {
        return;
    }
    ApplySettingData(data, process.options);
}

}  // namespace tarvik
