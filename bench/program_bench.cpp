// What a programming run on the NT route costs the processor while the BIOS
// programs: the worker waits in the driver, the tick thread posts one
// ProgressStepMessage at a time and the main thread sleeps between ticks. The
// simulated notebook takes program_seconds=3 of real time; the run adds its
// two closing pauses of a second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/Profile.h"
#include "core/ProcessState.h"
#include "flash/FlashService.h"
#include "image/LoadBiosImage.h"
#include "machine/DriverFile.h"
#include "machine/SimulatedNotebook.h"
#include "machine/images/ImageBuilder.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "res/Resources.h"
#include "ui/GeneralPageWindows.h"
#include "ui/ProgressDlg.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"
#include "window/Dialog.h"

namespace {

namespace fs = std::filesystem;

// The same 3 seconds is written as program_seconds into machine.ini. It is the divisor of
// cpu_pct_of_programming, so changing one value without the other skews that percentage.
constexpr double kProgramSeconds = 3.0;

class MainWindow : public platform::Dialog {
  public:
    MainWindow() : Dialog(102) {}

  protected:
    // Only ProgressStepMessage is claimed, with result 0. Every other message returns false and is
    // left to the Dialog base.
    bool onMessage(uint32_t message, platform::WPARAM, platform::LPARAM,
                   platform::LRESULT& result) override {
        if (message != tarvik::ProgressStepMessage) return false;
        tarvik::OnProgressStep();
        result = 0;
        return true;
    }
};

// The General page with its progress window; the file name is always "new.bin".
class BenchPage : public tarvik::GeneralPageWindows {
  public:
    // Always succeeds with the name of the file that the benchmark writes into the work directory.
    bool askFileName(std::string& fileName) override {
        fileName = "new.bin";
        return true;
    }
};

// Opened with trunc, so the bytes replace whatever the file held before.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A notebook in a fresh directory with the driver service running.
class Notebook {
  public:
    // A random suffix keeps separate runs from sharing a directory. The ini and flash.sys are
    // written even when ready_ is false; the benchmark checks ready() and stops.
    Notebook() {
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("tarvik-program-bench-" + std::to_string(random()));
        fs::create_directories(dir_ / "work");
        platform::Environment environment;
        environment.machineDir = (dir_ / "machine").string();
        environment.programPath = (dir_ / "work" / "Tarvik.exe").string();
        environment.notebook = &machine::TheSimulatedNotebook();
        ready_ = platform::InitEnvironment(environment) &&
                 platform::ChangeCurrentDirectory((dir_ / "work").string());
        // This uses environment.machineDir, the directory handed to InitEnvironment.
        const std::string ini = environment.machineDir + "/machine.ini";
        base::WriteIniString("machine", "os", "win2000", ini);
        base::WriteIniString("machine", "program_seconds", "3", ini);
        WriteBytes(dir_ / "work" / "flash.sys", machine::DriverFileContent("flash.sys"));
        tarvik::InstallFlashService();
    }
    // The environment is reset before its directory is removed. The error_code overload keeps
    // remove_all from throwing in a destructor.
    ~Notebook() {
        platform::ResetEnvironment();
        std::error_code error;
        fs::remove_all(dir_, error);
    }
    bool ready() const { return ready_; }
    fs::path workDir() const { return dir_ / "work"; }

  private:
    fs::path dir_;
    bool ready_ = false;
};

void BM_ProgramRunNtRoute(benchmark::State& state) {
    // The order matters. The notebook comes first so the environment exists. Process state is
    // reset before the main window, progress dialog and page are bound into it. The ROM is read
    // before new.bin is written.
    Notebook notebook;
    if (!notebook.ready()) return state.SkipWithError("no machine directory");
    tarvik::ResetProcessState();
    tarvik::RegisterTarvikResources();
    MainWindow mainWindow;
    mainWindow.create(nullptr);
    platform::SetMainWindow(&mainWindow);
    tarvik::CProgressDlg progress;
    progress.create(nullptr);
    BenchPage page;
    page.progressDialog = &progress;
    tarvik::process.generalPage = &page;
    tarvik::process.options.unattended = 1;
    // Every run programs the same image again: no release-date question.
    tarvik::process.options.verifyReleaseDate = 0;
    // Set directly: size, model id and checksum are verified, the release date is not, and no keep
    // bit is set.
    tarvik::process.areaMask =
        tarvik::kVerifySize | tarvik::kVerifyModelId | tarvik::kVerifyChecksum;
    if (!tarvik::ReadRom()) return state.SkipWithError("cannot read the ROM");
    WriteBytes(notebook.workDir() / "new.bin", tarvik::imagebuilder::BuildDemoImage());

    double cpuSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        // Reloading new.bin each iteration stays outside the timed span, so only OnProgramBios is
        // measured.
        state.PauseTiming();
        tarvik::LoadBiosImage();
        state.ResumeTiming();
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        const tarvik::ProgramOutcome outcome = tarvik::OnProgramBios();
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // Example: if the two runs used 0.06 s of processor time in all, cpu_s is 0.03 and the
        // percentage is 100*0.06/2/3 = 1.0.
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (outcome != tarvik::ProgramOutcome::Verified) {
            return state.SkipWithError("programming failed");
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wallSeconds / runs;
    state.counters["cpu_s"] = cpuSeconds / runs;
    state.counters["cpu_pct_of_programming"] = 100.0 * cpuSeconds / runs / kProgramSeconds;
    // page and mainWindow are locals, so the global pointers are cleared before both go out of
    // scope.
    tarvik::process.generalPage = nullptr;
    platform::SetMainWindow(nullptr);
}
// Two fixed iterations, because each run lasts about 3 s of programming plus two 1 s pauses.
// UseRealTime reports wall time.
BENCHMARK(BM_ProgramRunNtRoute)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
