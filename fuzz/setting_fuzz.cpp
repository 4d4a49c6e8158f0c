// Feeds arbitrary bytes to the setting-file item rules and checks that every
// text field stays terminated and every flag holds 0 or 1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "app/SettingFile.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsFlag(int32_t value) { return value == 0 || value == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader works on at most the first kSettingFileBytes of the file.
    if (size > tarvik::kSettingFileBytes) size = tarvik::kSettingFileBytes;
    tarvik::UpdateOptions options;
    tarvik::ApplySettingData(std::span(data, size), options);

    Check(options.ftpFile[tarvik::kFtpTextChars] == '\0');
    Check(options.ftpServer[tarvik::kFtpTextChars] == '\0');
    Check(options.commandFileName[0] == '\0');
    for (int32_t flag : {options.keepDmiData, options.keepBuCodeData, options.keepPasswordData,
                         options.keepBootBlock, options.rebootAfterUpdate, options.loadCmosDefault,
                         options.checkPassword, options.checkPower, options.verifyReleaseDate,
                         options.verifyModelId, options.verifySize, options.verifyChecksum,
                         options.showLogo, options.ftpFileGiven, options.ftpServerGiven}) {
        Check(IsFlag(flag));
    }
    // The settings never touch what only the command line sets.
    Check(options.showUsage == 0 && options.unattended == 0 && options.skipAllData == 0 &&
          options.startupMode == 0 && options.autoRunPending == 0);
    // A URL given is one the file holds whole.
    if (options.ftpFileGiven) {
        const size_t length = std::strlen(options.ftpFile);
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        Check(text.find(std::string_view(options.ftpFile, length)) != std::string_view::npos);
    }
    return 0;
}
