#include "app/StartRoutine.h"

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/ImageKeyNotice.h"
#include "app/OptionDefaults.h"
#include "app/SettingFile.h"
#include "core/ProcessState.h"
#include "core/RunOutcome.h"
#include "core/UsageText.h"
#include "os/Files.h"
#include "os/NamedMutex.h"
#include "os/System.h"
#include "update/MissingDriverFile.h"
#include "update/StartupRun.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

constexpr unsigned kInfoBox = platform::kMB_OK | platform::kMB_ICONINFORMATION;
constexpr std::string_view kImageExtension = ".exe";

// What the start came to: help asks nothing of the flash; a refused word, a
// second instance or a failed start-up changes nothing; otherwise the
// programming runs decide.
RunOutcome StartOutcome() {
    if (process.options.showUsage) {
        return process.options.unknownOption ? RunOutcome::NothingChanged : RunOutcome::Done;
    }
    if (process.alreadyRunning || (process.statusWord & kStartupFailureBits) != 0) {
        return RunOutcome::NothingChanged;
    }
    return process.runOutcomes.outcome();
}

void ReportOnStandardError(const std::string& line) {
    if (!line.empty()) std::fprintf(stderr, "Tarvik: %s\n", line.c_str());
}

void RestoreStartupDirectory() {
    const std::string directory = readStartupDirectory();
    if (!directory.empty()) {
        platform::ChangeCurrentDirectory(directory);  // a missing directory leaves it as it was
    }
}

}  // namespace

void SetOwnImageFileName() {
    process.ownImageFileName = platform::ProgramBaseName() + std::string(kImageExtension);
}

int RunStartRoutine(std::string_view args, const MainWindowFactory& makeMainWindow) {
    platform::NamedMutex instance;
    if (!instance.create(std::string(kInstanceMutexName))) {
        platform::ShowMessageBox(nullptr, kMutexFailedText, nullptr,
                                 platform::kMB_OK | platform::kMB_ICONEXCLAMATION);
        return 1;
    }
    // A holder that died (a kill, a power loss) leaves no running instance:
    // its lock is taken over.
    const platform::NamedMutex::Wait wait = instance.wait(1);
    if (wait == platform::NamedMutex::Wait::Acquired ||
        wait == platform::NamedMutex::Wait::Abandoned) {
        process.alreadyRunning = 0;
    } else {
        process.alreadyRunning = 1;
        platform::ShowMessageBox(nullptr, kAlreadyRunningText, nullptr, kInfoBox);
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
        platform::ShowMessageBox(nullptr, UsageText(), nullptr, kInfoBox);
    } else {
        std::unique_ptr<MainWindow> mainWindow = makeMainWindow ? makeMainWindow() : nullptr;
        if (mainWindow && process.alreadyRunning == 0 &&
            (process.statusWord & kStartupFailureBits) == 0) {
            mainWindow->runModal();
        }
        if (mainWindow && (process.statusWord & kDriverOpenFailed) != 0) {
            // No window shows its status: the missing file is named where the
            // start-up's messages go.
            ReportOnStandardError(MissingDriverFileLine());
        }
        mainWindow.reset();
    }
    instance.close();
    return ExitStatus(StartOutcome());
}

}  // namespace tarvik
