// tarvik-screenshots OUTDIR: renders every dialog template, the main window on
// its General and Advanced pages, the confirmation box of a programming run
// and the progress window with the Qt desktop, and the program's icon in the
// notification area, and saves each as a PNG file. On a display with a window
// manager (tools/screenshots.sh runs one) the pictures are taken from the
// screen with their frames. Runs against a simulated notebook in a temporary
// directory; QT_QPA_PLATFORM=offscreen renders client areas without a display.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "faces/qt/QtDesktop.h"
#include "faces/qt/QtProbe.h"
#include "machine/DriverFile.h"
#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "res/Resources.h"
#include "tools/package/Package.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDlg.h"
#include "update/FlashFailureBoxes.h"
#include "update/ProgramRun.h"
#include "window/Dialog.h"
#include "window/MessageQueue.h"
#include "window/Resources.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory under the temporary directory.
fs::path MakeScratchDirectory() {
    std::random_device random;
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path dir =
            fs::temp_directory_path(error) / ("tarvik-screenshots-" + std::to_string(random()));
        if (fs::create_directory(dir, error)) return dir;
    }
    return {};
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

class Screenshots {
  public:
    Screenshots(platform::QtDesktop& desktop, fs::path outDir)
        : probe_(desktop), outDir_(std::move(outDir)) {}

    // Delivers what is posted and painted, as the pump would, without waiting.
    void deliver() {
        probe_.processEvents();
        platform::Message message;
        while (platform::PeekWindowMessage(message, nullptr, true))
            platform::DispatchWindowMessage(message);
        probe_.processEvents();
    }

    void save(platform::Window& window, const std::string& name) {
        deliver();
        record(probe_.saveScreenshot(window, (outDir_ / name).string()), name);
    }

    void record(bool saved, const std::string& name) {
        std::cout << (saved ? "wrote " : "FAILED ") << (outDir_ / name).string() << std::endl;
        if (!saved) failures_++;
    }

    platform::QtProbe& probe() { return probe_; }
    const fs::path& outDir() const { return outDir_; }
    int failures() const { return failures_; }

  private:
    platform::QtProbe probe_;
    fs::path outDir_;
    int failures_ = 0;
};

void RenderTemplates(Screenshots& shots) {
    for (const auto& [id, t] : platform::Resources().dialogs) {
        if (t.style & platform::kWS_CHILD) continue;  // pages show inside the main window
        platform::Dialog dialog(id);
        if (!dialog.create()) {
            shots.record(false, "template-" + std::to_string(id) + ".png");
            continue;
        }
        dialog.showWindow(platform::kSW_SHOW);
        shots.save(dialog, "template-" + std::to_string(id) + ".png");
        dialog.destroy();
    }
}

// The program part of the package: a small stand-in for the executable.
std::vector<uint8_t> ProgramStandIn() {
    std::vector<uint8_t> bytes(4096, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    return bytes;
}

void RenderMainWindow(Screenshots& shots, const fs::path& machineDir) {
    tarvik::CTarvikDlg main;
    platform::SetMainWindow(&main);
    if (!main.create()) {
        shots.record(false, "main-general.png");
        return;
    }
    main.showWindow(platform::kSW_SHOW);
    shots.save(main, "main-general.png");
    shots.probe().clickTab(main.sheet(), tarvik::CSheet::kAdvancedIndex);
    shots.save(main, "main-advanced.png");
    shots.probe().clickTab(main.sheet(), tarvik::CSheet::kGeneralIndex);
    shots.deliver();

    // The automatic run from a package, up to its confirmation, which is declined.
    std::vector<uint8_t> package =
        tarvik::package::PackageBytes(ProgramStandIn(), ReadBytes(machineDir / "rom.bin"));
    if (!WriteBytes(fs::path(platform::CurrentDirectory()) / tarvik::process.ownImageFileName,
                    package)) {
        shots.record(false, "confirmation.png");
        return;
    }
    bool answered = false;
    shots.probe().runWhenMessageBoxShown([&] {
        shots.record(
            shots.probe().saveMessageBoxScreenshot((shots.outDir() / "confirmation.png").string()),
            "confirmation.png");
        shots.record(
            shots.probe().saveScreenshot(main, (shots.outDir() / "main-loaded.png").string()),
            "main-loaded.png");
        answered = shots.probe().clickMessageBoxButton("Cancel");
    });
    tarvik::process.options.autoRunPending = 1;
    main.invalidate();
    shots.deliver();
    if (!answered) shots.record(false, "confirmation.png");
    main.destroy();
    platform::SetMainWindow(nullptr);
}

void RenderProgress(Screenshots& shots) {
    tarvik::CProgressDlg progress;
    if (!progress.create() || !progress.bar()) {
        shots.record(false, "progress.png");
        return;
    }
    progress.bar()->setPos(tarvik::progressRange * 3 / 8);
    progress.showWindow(platform::kSW_SHOWNORMAL);
    shots.save(progress, "progress.png");
    progress.destroy();
}

// The program's icon in the notification area, as the watch mode shows it.
void RenderTray(Screenshots& shots) {
    platform::Dialog owner(102);
    if (!owner.create()) {
        shots.record(false, "tray.png");
        return;
    }
    platform::TrayIconData icon{&owner, 128, 128, platform::kWM_USER + 101, "Tarvik"};
    platform::CurrentDesktop().trayIcon(platform::TrayOperation::Add, icon);
    shots.deliver();
    shots.record(shots.probe().saveTrayScreenshot((shots.outDir() / "tray.png").string()),
                 "tray.png");
    platform::CurrentDesktop().trayIcon(platform::TrayOperation::Delete, icon);
    owner.destroy();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path outDir = argc > 1 ? fs::path(argv[1]) : fs::path("docs/screenshots");
    std::error_code error;
    fs::create_directories(outDir, error);
    outDir = fs::absolute(outDir, error);
    fs::path scratch = MakeScratchDirectory();
    if (scratch.empty()) {
        std::cerr << "tarvik-screenshots: cannot make a temporary directory" << std::endl;
        return 1;
    }
    fs::path machineDir = scratch / "machine";
    fs::path workDir = scratch / "work";
    fs::create_directories(workDir, error);

    platform::Environment environment;
    environment.machineDir = machineDir.string();
    environment.programPath = (workDir / "Tarvik.exe").string();
    environment.notebook = &machine::TheSimulatedNotebook();
    if (!platform::QtDesktop::DisplayAvailable() || !platform::InitEnvironment(environment) ||
        !platform::ChangeCurrentDirectory(workDir.string())) {
        std::cerr << "tarvik-screenshots: no display (set QT_QPA_PLATFORM=offscreen) or no "
                     "machine directory"
                  << std::endl;
        fs::remove_all(scratch, error);
        return 1;
    }
    // The driver files the program installs and opens, next to the program.
    for (const char* name : {"flash.sys", "TKVXD.VXD"}) {
        if (!WriteBytes(workDir / name, machine::DriverFileContent(name))) {
            std::cerr << "tarvik-screenshots: cannot write " << name << std::endl;
            return 1;
        }
    }
    tarvik::RegisterTarvikResources();
    tarvik::ResetProcessState();
    tarvik::process.options.showLogo = 0;
    tarvik::process.ownImageFileName = "Tarvik.exe";

    int failures = 0;
    {
        platform::QtDesktop desktop;
        platform::SetDesktop(&desktop);
        tarvik::ScopedFlashReporter boxes(tarvik::TheFlashFailureBoxes());
        Screenshots shots(desktop, outDir);
        RenderTemplates(shots);
        RenderMainWindow(shots, machineDir);
        RenderProgress(shots);
        RenderTray(shots);
        failures = shots.failures();
        platform::SetDesktop(nullptr);
    }
    platform::ResetEnvironment();
    fs::remove_all(scratch, error);
    return failures == 0 ? 0 : 1;
}
