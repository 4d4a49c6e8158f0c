#include "update/StartupRun.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Profile.h"
#include "os/Files.h"
#include "os/Registry.h"

namespace tarvik {

namespace {

// Opens the Run key for writing, creating it when it cannot be opened.
bool OpenRunKey(platform::RegKey& key) {
    const std::string path(kRunKeyPath);
    if (key.open(platform::RegRoot::LocalMachine, path) == platform::kERROR_SUCCESS) {
        return true;
    }
    return key.create(platform::RegRoot::LocalMachine, path) == platform::kERROR_SUCCESS;
}

std::string WithTrailingSeparator(const std::string& directory) {
    return directory.back() == '/' ? directory : directory + '/';
}

}  // namespace

std::string StartupIniPath() {
    return platform::JoinPath(platform::WindowsDirectory(), std::string(kIniFileName));
}

std::string readStartupDirectory() {
    char buffer[kStartupDirectoryBuffer] = {};
    const size_t copied = base::ReadIniString(std::string(kIniSection), std::string(kIniPathKey),
                                              "", buffer, sizeof buffer, StartupIniPath());
    return std::string(buffer, std::min(copied, sizeof buffer - 1));
}

std::string StartupRunCommand(const std::string& directory) {
    std::string program = platform::JoinPath(directory, std::string(kRunProgramName));
    if (program.find(' ') != std::string::npos) {
        program = '"' + program + '"';
    }
    return program + std::string(kRunArguments);
}

// The ini file and the Run value are written both or neither: a Run value that
// names another directory than the ini file would start a stale program.
void registerStartupRun() {
    const std::string directory = platform::CurrentDirectory();
    if (directory.empty()) {
        return;  // no current directory to register
    }
    const std::string command = StartupRunCommand(directory);
    if (command.size() >= kRunValueBytes) {
        return;  // a cut command would start something else
    }
    platform::RegKey key;
    if (!OpenRunKey(key)) {
        return;
    }
    const std::string valueName(kRunValueName);
    const std::optional<platform::RegValue> previous = key.queryValue(valueName);
    std::vector<uint8_t> stored(kRunValueBytes, 0);
    std::copy(command.begin(), command.end(), stored.begin());
    if (key.setValue(valueName, platform::kREG_SZ, stored.data(), stored.size()) !=
        platform::kERROR_SUCCESS) {
        return;
    }
    if (!base::WriteIniString(std::string(kIniSection), std::string(kIniPathKey),
                              WithTrailingSeparator(directory), StartupIniPath())) {
        // Put the Run value back as it was.
        if (previous) {
            key.setValue(valueName, previous->type, previous->data.data(), previous->data.size());
        } else {
            key.deleteValue(valueName);
        }
    }
    key.close();
}

void unregisterStartupRun() {
    platform::RegKey key;
    if (OpenRunKey(key)) {
        key.deleteValue(std::string(kRunValueName));
        key.close();
    }
}

}  // namespace tarvik
