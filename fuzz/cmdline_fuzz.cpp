// Feeds arbitrary argument texts to the command-line grammar and checks its
// promises: flags hold 0 or 1, the file name stays terminated and comes from
// the text, and options never touch what only the setting file sets.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/CommandLine.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsFlag(int32_t value) { return value == 0 || value == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view args(reinterpret_cast<const char*>(data), size);
    tarvik::UpdateOptions options;
    tarvik::ApplyCommandLine(args, options);

    Check(options.commandFileName[tarvik::kCommandFileNameChars] == '\0');
    for (int32_t flag : {options.showUsage, options.autoRunPending, options.skipAllData,
                         options.keepDmiData, options.keepBuCodeData, options.keepPasswordData,
                         options.keepBootBlock, options.rebootAfterUpdate, options.unattended,
                         options.loadCmosDefault, options.startupMode}) {
        Check(IsFlag(flag));
    }
    Check(options.unattended == options.autoRunPending);
    if (options.unattended) {
        // The kept name is the start of the text's last part, cut to 29 characters.
        const size_t stored = std::strlen(options.commandFileName);
        Check(stored <= static_cast<size_t>(tarvik::kCommandFileNameChars));
        Check(args.find(std::string_view(options.commandFileName, stored)) !=
              std::string_view::npos);
    } else {
        Check(options.commandFileName[0] == '\0');
    }
    Check(options.checkPassword == 0 && options.checkPower == 0 && options.verifySize == 1 &&
          options.verifyModelId == 1 && options.verifyChecksum == 1 &&
          options.verifyReleaseDate == 1 && options.showLogo == 1 && options.pollingTime == 5 &&
          options.ftpFileGiven == 0 && options.ftpServerGiven == 0);
    return 0;
}
