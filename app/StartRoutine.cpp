#include "app/StartRoutine.h"

#include <string>

#include "app/CommandLine.h"
#include "app/ImageKeyNotice.h"
#include "app/OptionDefaults.h"
#include "app/SettingFile.h"
#include "core/ProcessState.h"
#include "core/UsageText.h"
#include "platform/Files.h"
#include "platform/NamedMutex.h"
#include "platform/System.h"
#include "platform/window/MessageBox.h"
#include "update/StartupRun.h"

namespace tarvik {

namespace {

constexpr unsigned kInfoBox = platform::MB_OK | platform::MB_ICONINFORMATION;
constexpr std::string_view kImageExtension = ".exe";

void RestoreStartupDirectory() {
    const std::string directory = readStartupDirectory();
    if (!directory.empty()) {
        platform::SetCurrentDirectory(directory);  // a missing directory leaves it as it was
    }
}

}  // namespace

void SetOwnImageFileName() {
    process.ownImageFileName = platform::ProgramBaseName() + std::string(kImageExtension);
}

int RunStartRoutine(std::string_view args, const MainWindowFactory& makeMainWindow) {
    platform::NamedMutex instance;
    if (!instance.create(std::string(kInstanceMutexName))) {
        platform::MessageBox(nullptr, kMutexFailedText, nullptr,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 1;
    }
    if (instance.wait(1) == platform::NamedMutex::Wait::Acquired) {
        process.alreadyRunning = 0;
    } else {
        process.alreadyRunning = 1;
        platform::MessageBox(nullptr, kAlreadyRunningText, nullptr, kInfoBox);
    }

    SetOwnImageFileName();
    SetDefaultOptions();
    if (!args.empty()) {
        parseCommandLine(args);
    }
    if (process.options.startupMode) {
        RestoreStartupDirectory();
    }
    readSettingFile();
    ReportMalformedImageKey();
    process.options.autoRunPending = 1;

    if (process.options.showUsage) {
        platform::MessageBox(nullptr, UsageText(), nullptr, kInfoBox);
    } else {
        std::unique_ptr<MainWindow> mainWindow = makeMainWindow ? makeMainWindow() : nullptr;
        if (mainWindow && process.alreadyRunning == 0 &&
            (process.statusWord & kStartupFailureBits) == 0) {
            mainWindow->runModal();
        }
        mainWindow.reset();
    }
    instance.close();
    return 0;
}

}  // namespace tarvik
