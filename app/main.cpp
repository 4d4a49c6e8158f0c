// The program's entry: chooses the desktop, sets up the platform layer and runs
// the start routine with the main window.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/StartRoutine.h"
#include "faces/console/ConsoleDesktop.h"
#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "os/NotebookCheck.h"
#include "res/Resources.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowHost.h"
#include "update/FlashFailureBoxes.h"
#include "update/OwnerlessBox.h"
#include "window/Desktop.h"
#include "window/MessageBox.h"
#ifdef TARVIK_WITH_QT
#include "faces/qt/QtDesktop.h"
#endif
#ifdef TARVIK_WITH_WIN32UI
#include "faces/win32ui/Win32Desktop.h"
#endif

namespace {

namespace fs = std::filesystem;

// The argument text without the program's path: argv[1..] joined by single blanks.
std::string JoinArguments(int argc, char** argv) {
    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) args += ' ';
        args += argv[i];
    }
    return args;
}

// The running program's absolute path: argv[0] against the current directory
// when it holds a '/', else the first match on PATH.
std::string AbsoluteProgramPath(const char* argv0) {
    std::error_code error;
    const std::string name = argv0 ? argv0 : "Tarvik";
    if (name.find('/') == std::string::npos) {
        const char* path = std::getenv("PATH");
        std::string_view dirs = path ? path : "";
        while (!dirs.empty()) {
            const size_t colon = dirs.find(':');
            const fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / name;
            if (fs::is_regular_file(candidate, error)) {
                return fs::absolute(candidate, error).lexically_normal().string();
            }
            dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        }
    }
    return fs::absolute(name, error).lexically_normal().string();
}

#ifdef TARVIK_WITH_QT
bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
#endif

// Real windows when the Qt renderer is built and a display is there (or
// TARVIK_UI=qt asks for it), unless TARVIK_UI=console; else the text console.
// The Windows program draws USER32 windows unless TARVIK_UI=console.
std::unique_ptr<platform::Desktop> ChooseDesktop() {
    const char* choice = std::getenv("TARVIK_UI");
    const std::string_view ui = choice ? choice : "";
#ifdef TARVIK_WITH_WIN32UI
    if (ui != "console") return std::make_unique<platform::Win32Desktop>();
#endif
#ifdef TARVIK_WITH_QT
    const bool display = EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
    if (ui != "console" && (display || ui == "qt")) return std::make_unique<platform::QtDesktop>();
#endif
    (void)ui;
    return platform::ConsoleDesktop::ForStandardStreams();
}

}  // namespace

int main(int argc, char** argv) {
    // The simulated notebook behind the platform layer. A profile with a value
    // that is not valid ends the start before anything is touched.
    machine::SimulatedNotebook& notebook = machine::TheSimulatedNotebook();
    const std::string machineDir = platform::DefaultMachineDir();
    const std::vector<std::string> problems = notebook.profileProblems(machineDir);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "Tarvik: %s/machine.ini: %s\n", machineDir.c_str(), problem.c_str());
    }
    if (!problems.empty()) return 1;

    tarvik::RegisterTarvikResources();
    const std::unique_ptr<platform::Desktop> desktop = ChooseDesktop();
    platform::SetDesktop(desktop.get());
    tarvik::SetFlashReporter(&tarvik::TheFlashFailureBoxes());
    tarvik::SetOwnerlessBoxes(&tarvik::ShowOwnerlessBox);

    platform::Environment environment;
    environment.machineDir = machineDir;
    environment.programPath = AbsoluteProgramPath(argc > 0 ? argv[0] : nullptr);
    environment.notebook = &notebook;
    std::string problem;
    if (!platform::InitEnvironmentReporting(environment, problem)) {
        const std::string text = "Tarvik cannot start: " + problem;
        std::fprintf(stderr, "%s\n", text.c_str());
        platform::ShowMessageBox(nullptr, text, nullptr,
                                 platform::kMB_OK | platform::kMB_ICONEXCLAMATION);
        return 1;
    }
    // A damaged notebook file is named before the driver fails on it.
    for (const std::string& damaged :
         platform::DamagedNotebookFiles(notebook, environment.machineDir)) {
        std::fprintf(stderr, "Tarvik: damaged notebook file %s\n", damaged.c_str());
    }

    const tarvik::MainWindowFactory makeMainWindow = [] {
        return std::unique_ptr<tarvik::MainWindow>(std::make_unique<tarvik::CTarvikDlg>());
    };
    const int status = tarvik::RunStartRoutine(JoinArguments(argc, argv), makeMainWindow);
    tarvik::SetFlashReporter(nullptr);
    tarvik::SetOwnerlessBoxes(nullptr);
    platform::SetDesktop(nullptr);
    return status;
}
