#include "update/StartupRun.h"

#include <algorithm>
#include <vector>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace tarvik {

namespace {

// Opens the Run key for writing, creating it when it cannot be opened.
bool OpenRunKey(platform::RegKey& key) {
    const std::string path(kRunKeyPath);
    if (key.open(platform::RegRoot::LocalMachine, path) == platform::ERROR_SUCCESS) {
        return true;
    }
    return key.create(platform::RegRoot::LocalMachine, path) == platform::ERROR_SUCCESS;
}

std::string WithTrailingSeparator(const std::string& directory) {
    return directory.back() == '/' ? directory : directory + '/';
}

}  // namespace

std::string StartupIniPath() {
    return platform::JoinPath(platform::GetWindowsDirectory(), std::string(kIniFileName));
}

std::string readStartupDirectory() {
    char buffer[kStartupDirectoryBuffer] = {};
    const size_t copied =
        platform::GetPrivateProfileString(std::string(kIniSection), std::string(kIniPathKey), "",
                                          buffer, sizeof buffer, StartupIniPath());
    return std::string(buffer, std::min(copied, sizeof buffer - 1));
}

std::string StartupRunCommand(const std::string& directory) {
    std::string program = platform::JoinPath(directory, std::string(kRunProgramName));
    if (program.find(' ') != std::string::npos) {
        program = '"' + program + '"';
    }
    return program + std::string(kRunArguments);
}

void registerStartupRun() {
    const std::string directory = platform::GetCurrentDirectory();
    if (directory.empty()) {
        return;  // no current directory to register
    }
    platform::WritePrivateProfileString(std::string(kIniSection), std::string(kIniPathKey),
                                        WithTrailingSeparator(directory), StartupIniPath());

    const std::string command = StartupRunCommand(directory);
    if (command.size() >= kRunValueBytes) {
        return;  // a cut command would start something else
    }
    std::vector<uint8_t> stored(kRunValueBytes, 0);
    std::copy(command.begin(), command.end(), stored.begin());
    platform::RegKey key;
    if (OpenRunKey(key)) {
        key.setValue(std::string(kRunValueName), platform::REG_SZ, stored.data(), stored.size());
        key.close();
    }
}

void unregisterStartupRun() {
    platform::RegKey key;
    if (OpenRunKey(key)) {
        key.deleteValue(std::string(kRunValueName));
        key.close();
    }
}

}  // namespace tarvik
