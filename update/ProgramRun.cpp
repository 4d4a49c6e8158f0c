#include "update/ProgramRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/Clock.h"
#include "base/ProcessResets.h"
#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "flash/BiosServices.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "image/ReleaseSequence.h"
#include "image/VerifyImage.h"
#include "os/System.h"
#include "update/BackupHistory.h"
#include "update/BackupStep.h"
#include "update/FlashWriteRecord.h"
#include "update/MissingDriverFile.h"
#include "update/ReadBack.h"
#include "update/RepairKeep.h"
#include "update/RestartSystem.h"
#include "update/RomReadout.h"
#include "update/RomStateReport.h"
#include "update/TornRom.h"
#include "update/UnreadRomGuard.h"
#include "window/Controls.h"
#include "window/Desktop.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik {

namespace {

constexpr char kConfirmationText[] =
    "The current BIOS will be replace by another one.\n\n"
    "Choosing the wrong BIOS file may damage the system \n"
    "and render it inoperable \n\n"
    "And, you had better close all other application \n"
    "while updating system BIOS.\n\n"
    "Are you sure to update BIOS ?\n\t\t\t\t";
constexpr char kOpenDriverCaption[] = "Open Driver";

constexpr uint32_t kPowerCheckRomFlag = 0x02;
constexpr uint8_t kChargeUnknown = 255;
constexpr uint8_t kLowestCharge = 20;
constexpr uint8_t kNoSystemBattery = 128;
constexpr uint8_t kCriticalBattery = 4;

constexpr int32_t kBarAfterProgramming = progressRange / 10 * 8;
constexpr uint32_t kClosingPauseMs = 1000;
// One tick a millisecond: the bar runs through its 8000 steps in about 8 s.
constexpr std::chrono::microseconds kTickPace{1000};

// Window messages a user makes; they are dropped while the run waits.
constexpr uint32_t kFirstKeyMessage = 0x0100;
constexpr uint32_t kLastKeyMessage = 0x0109;
constexpr uint32_t kFirstMouseMessage = 0x0200;
constexpr uint32_t kLastMouseMessage = 0x020E;
// A close asked for while the flash is written is refused with this line.
constexpr char kCannotCloseLine[] = "Writing the BIOS: the program cannot close now !!";

// An event that resets itself when the waiter sees it. It can also be nudged:
// a nudge wakes the waiter without signalling the event, so the waiter sleeps
// until the worker is done or the tick thread has posted a message.
class AutoResetEvent {
  public:
    void signal() { set(signalled_); }
    void nudge() { set(nudged_); }

    // Forgets a signal or nudge left over from an earlier run.
    void clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        signalled_ = false;
        nudged_ = false;
    }

    // Tests the event without waiting; a signalled event is reset.
    bool testAndReset() {
        std::lock_guard<std::mutex> guard(mutex_);
        const bool was = signalled_;
        signalled_ = false;
        return was;
    }

    // Blocks until the event is signalled or nudged (since the last wait).
    void waitSignalledOrNudged() {
        std::unique_lock<std::mutex> lock(mutex_);
        base::CurrentClock().waitFor(lock, changed_, base::kInfiniteWait,
                                     [this] { return signalled_ || nudged_; });
        nudged_ = false;
    }

  private:
    void set(bool& flag) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            flag = true;
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
    bool nudged_ = false;
};

AutoResetEvent programDoneEvent;
std::atomic<int32_t> progressTicking{0};
std::mutex progressFlagMutex;
// Set by the tick thread when it posts, cleared by the handler.
std::atomic<bool> tickPending{false};
std::atomic<bool> runInProgress{false};

class RunGuard {
  public:
    RunGuard() { runInProgress = true; }
    ~RunGuard() { runInProgress = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// Disables the main window while the run waits, so that no click or key
// reaches it; restores it afterwards.
class MainWindowInputHold {
  public:
    explicit MainWindowInputHold(platform::Window* window)
        : window_(window && window->exists() && window->isEnabled() ? window : nullptr) {
        if (window_) window_->enableWindow(false);
    }
    ~MainWindowInputHold() {
        if (window_ && window_->exists()) window_->enableWindow(true);
    }
    MainWindowInputHold(const MainWindowInputHold&) = delete;
    MainWindowInputHold& operator=(const MainWindowInputHold&) = delete;

  private:
    platform::Window* window_;
};

// A busy cursor over the program's windows while the flash is written.
class BusyCursor {
  public:
    BusyCursor() { platform::CurrentDesktop().showBusy(true); }
    ~BusyCursor() { platform::CurrentDesktop().showBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The close box, Alt+F4, the system menu's Close, or cancel.
bool IsCloseRequest(const platform::Message& message) {
    switch (message.message) {
        case platform::kWM_CLOSE:
            return true;
        case platform::kWM_SYSCOMMAND:
            return (message.wParam & 0xFFF0u) == platform::kSC_CLOSE;
        case platform::kWM_COMMAND:
            return platform::LowWord(message.wParam) == platform::kIDCANCEL;
        default:
            return false;
    }
}

bool IsUserInput(uint32_t message) {
    return (message >= kFirstKeyMessage && message <= kLastKeyMessage) ||
           (message >= kFirstMouseMessage && message <= kLastMouseMessage) ||
           message == platform::kWM_COMMAND || message == platform::kWM_SYSCOMMAND ||
           message == platform::kWM_CLOSE;
}

bool StartRunThread(std::thread& thread, std::function<void()> body) {
    // Runs start their threads on the main thread only.
    int32_t& left = process.runThreadStartsLeft;
    if (left == 0) return false;
    if (left > 0) --left;
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ShowPageBox(GeneralPage& page, const char* text, const char* caption) {
    page.showBox(text, caption, platform::kMB_OK);
}

// Handles what is posted while the flash is written: a close is refused with a
// status line, other input dropped, everything else dispatched.
void HandleWhileWriting(GeneralPage& page, const platform::Message& message) {
    if (IsCloseRequest(message)) {
        page.appendStatusLine(kCannotCloseLine);
    } else if (!IsUserInput(message.message)) {
        platform::DispatchWindowMessage(message);
    }
}

// Handles every message posted so far, then what the desktop hands over of
// what the user did meanwhile.
void HandlePendingWhileWriting(GeneralPage& page) {
    platform::Message message;
    while (platform::PeekWindowMessage(message, nullptr, true)) HandleWhileWriting(page, message);
    platform::WaitForInputWhileBusy(base::CurrentClock().nowMs());
    while (platform::PeekWindowMessage(message, nullptr, true)) HandleWhileWriting(page, message);
}

// Handles messages until the worker signals that it is done; the desktop
// delivers what the user does meanwhile, and the thread sleeps whenever
// nothing is there.
void WaitForWorker(GeneralPage& page, platform::Window* mainWindow) {
    for (;;) {
        if (programDoneEvent.testAndReset()) return;
        platform::Message message;
        if (platform::PeekWindowMessage(message, nullptr, true)) {
            HandleWhileWriting(page, message);
            continue;
        }
        // The worker's end is posted to the main window, which wakes the desktop.
        if (mainWindow && mainWindow->exists() && platform::WaitForInputWhileBusy()) continue;
        programDoneEvent.waitSignalledOrNudged();
    }
}

void StopTicking() {
    std::lock_guard<std::mutex> guard(progressFlagMutex);
    progressTicking = 0;
}

// The worker programs from a snapshot it owns and hands back its result; the
// records stay untouched while this thread handles messages. The main window is
// disabled and a busy cursor shows meanwhile; a tick thread moves the bar, which
// ends at eight tenths and then the top.
uint32_t ProgramOnWorkerThread(GeneralPage& page, const ProgramSnapshot& snapshot) {
    programDoneEvent.clear();
    page.setProgress(0);
    tickPending = false;
    progressTicking = 1;
    platform::Window* mainWindow = platform::GetMainWindow();
    const platform::WindowHandle handle = mainWindow ? mainWindow->handle() : 0;
    uint32_t result = 0;  // the worker's, read after the join
    MainWindowInputHold hold(mainWindow);
    BusyCursor busy;
    {
        std::thread ticker;
        std::thread worker;
        // The worker's end is also posted to the main window, whose wait may be
        // on the desktop.
        const bool started = StartRunThread(ticker, [handle] { ProgressTickThreadProc(handle); }) &&
                             StartRunThread(worker, [&snapshot, &result, handle] {
                                 result = ProgramThreadProc(snapshot);
                                 platform::PostWindowMessage(handle, platform::kWM_NULL);
                             });
        if (started) {
            WaitForWorker(page, mainWindow);
        } else {
            result = 0;
        }
        StopTicking();
        // Both end at once now: the worker has signalled, the ticker reads the flag.
        if (ticker.joinable()) ticker.join();
        if (worker.joinable()) worker.join();
    }
    base::Clock& clock = base::CurrentClock();
    page.setProgress(kBarAfterProgramming);
    clock.sleepMs(kClosingPauseMs);
    page.setProgress(progressRange);
    clock.sleepMs(kClosingPauseMs);
    // A close asked for during the pauses is refused too, not carried out later.
    HandlePendingWhileWriting(page);
    return result;
}

// The 9x route programs on this thread: nothing is handled meanwhile, so the
// main window is disabled under a busy cursor, and a close asked for during the
// write is refused once it is done, not carried out.
bool ProgramOnThisThread(GeneralPage& page, const ProgramSnapshot& snapshot) {
    MainWindowInputHold hold(platform::GetMainWindow());
    BusyCursor busy;
    const bool programmed = ProgramFlashROM(snapshot);
    HandlePendingWhileWriting(page);
    return programmed;
}

// The setting items that were ignored, one a line: what the confirmation
// must not hide (the user may believe an area is kept that is not).
std::string IgnoredSettingsNote() {
    std::string note;
    for (const std::string& item : process.ignoredSettingItems) {
        note += (note.empty() ? "" : "\n") + IgnoredSettingLine(item);
    }
    return note;
}

bool UserConfirms(GeneralPage& page) {
    if (process.options.unattended == 1) return true;
    return page.showNotedBox(kConfirmationText, "Warning", platform::kMB_OKCANCEL,
                             IgnoredSettingsNote()) == platform::kIDOK;
}

bool PowerCheckWanted() {
    return process.options.checkPower == 1 && (process.romImage.romFlags & kPowerCheckRomFlag) != 0;
}

// Re-reads the new ROM and drops the programmed image.
void FinishSuccessfulRun(GeneralPage& page) {
    page.appendStatusLine("Program BIOS OK !!!!!!");
    // The ROM holds the signed release now: an older sequence is a replay from here on.
    if (process.newImageRelease.present &&
        !StoreAcceptedSequence(process.newImageRelease.manifest.sequence)) {
        page.appendStatusLine("Release sequence not stored !!");
    }
    CloseFlashDriver();
    if (process.options.rebootAfterUpdate == 1) RestartSystem();
    page.runSuccessDialog();
    ReadRom();
    ShowRomInfo(page, process.romImage, process.romDataRead != 0);
    process.imageBuffer.release();
    // Every pointer and text view of the record pointed into the released buffer.
    process.newImage = BiosImageInfo{};
    process.newImageRelease = NewImageRelease{};
    page.fillNewImageList({});
}

// The ROM's bytes as last read; null when they were never read.
const uint8_t* RomAsRead() {
    const bool read = process.romDataRead != 0 && process.romCopy.exists() &&
                      process.romCopy.size >= process.romImage.length;
    return read ? process.romCopy.data() : nullptr;
}

// A ROM without a programming module of its own, or one a write may have torn,
// is programmed with the new image's module.
ProgramSnapshot SnapshotToProgram(GeneralPage& page,
                                  const std::optional<FlashWriteRecord>& lastWrite) {
    ProgramSnapshot snapshot = TakeProgramSnapshot();
    if (!(snapshot.areaMask & kModuleFromNewBios) &&
        !RomModuleTrusted(snapshot.romImage, RomAsRead() != nullptr, lastWrite)) {
        snapshot.areaMask |= kModuleFromNewBios;
        page.appendStatusLine(
            "ROM program module missing or torn: the new BIOS's module is used !!");
    }
    return snapshot;
}

// The BIOS has been asked to program: the ROM is read back whatever it
// answered, and the run tells what the ROM holds now. The record says the
// write ended only for a whole ROM: the new BIOS, or the old one when that was
// not torn.
ProgramOutcome FinishProgramming(GeneralPage& page, const ProgramSnapshot& snapshot,
                                 bool biosSaidYes, FlashWriteRecord record, bool romWasTorn,
                                 const std::string& backupPath, BackupHistoryEntry& history) {
    if (!biosSaidYes) ShowPageBox(page, "Program ROM Fail !", kOpenDriverCaption);
    const ReadBackResult readBack = ReadBackProgrammedRom(snapshot, RomAsRead());
    record.ended = readBack.state == RomReadBack::AsProgrammed ||
                   (readBack.state == RomReadBack::AsBefore && !romWasTorn);
    WriteFlashWriteRecord(record);
    if (biosSaidYes && readBack.state == RomReadBack::AsProgrammed) {
        history.setResult("Program BIOS OK !!!!!!", RunOutcome::Done);
        history.writeEnded();
        FinishSuccessfulRun(page);
        return ProgramOutcome::Verified;
    }
    page.appendStatusLine("Program BIOS Error !!!!!!");
    ReportRomState(page, readBack, biosSaidYes, backupPath);
    CloseFlashDriver();
    const ProgramOutcome outcome = readBack.state == RomReadBack::AsBefore
                                       ? ProgramOutcome::NothingProgrammed
                                       : ProgramOutcome::RomMayHaveChanged;
    history.setResult("Program BIOS Error !!!!!! (" + RomStateWords(readBack) + ")",
                      ExitOutcome(outcome));
    if (outcome == ProgramOutcome::NothingProgrammed) return outcome;
    // The copy from before no longer stands for the ROM: read it again.
    ReadRom();
    ShowRomInfo(page, process.romImage, process.romDataRead != 0);
    return outcome;
}

// The record of the write about to start: the last good ROM is this run's
// backup, or for a run over a torn ROM the one recorded before that write.
FlashWriteRecord RecordOfWrite(const std::string& modelId, bool romIsTorn,
                               const std::optional<FlashWriteRecord>& lastWrite,
                               const std::string& backupPath) {
    FlashWriteRecord record;
    record.modelId = modelId;
    record.keptAreas = process.areaMask & (kKeepDmi | kKeepBuCode | kKeepPassword | kKeepBootBlock);
    if (romIsTorn) {
        if (lastWrite) {
            record.backup = lastWrite->backup;
            record.backupSha256 = lastWrite->backupSha256;
        }
    } else if (!backupPath.empty() && RomAsRead()) {
        record.backup = backupPath.substr(backupPath.rfind('/') + 1);
        record.backupSha256 = Sha256Hex(RomAsRead(), process.romImage.length);
    }
    return record;
}

// Puts the write on record: the history's started line and the write record,
// each whole and flushed. False, after a box saying what could not be written
// and where, when either fails: then nothing may be programmed.
bool RecordTheWrite(GeneralPage& page, BackupHistoryEntry& history,
                    const FlashWriteRecord& record) {
    std::string failed;
    if (!history.writeStarted()) {
        failed = BackupHistoryPath();
    } else if (!WriteFlashWriteRecord(record)) {
        failed = FlashWriteRecordPath();
    }
    if (failed.empty()) return true;
    page.showBox(
        "The record of this write could not be written:\n" + failed + "\n\nNothing was programmed.",
        "Write Record", platform::kMB_OK);
    page.appendStatusLine("No record of the write: nothing programmed !!");
    history.setResult("not programmed: no record of the write");
    return false;
}

ProgramOutcome RunSteps(GeneralPage& page) {
    if (RefuseRunOnUnreadRom(page, process.romDataRead, process.areaMask,
                             process.options.verifyReleaseDate)) {
        return ProgramOutcome::NotProgrammed;
    }
    const bool unattended = process.options.unattended == 1;
    const std::optional<FlashWriteRecord> lastWrite = ReadFlashWriteRecord();
    const bool romRead = RomAsRead() != nullptr;
    // A repair keeps what the interrupted write was asked to keep, also when
    // the torn ROM no longer offers the option.
    const bool romIsTorn = RomMayBeTorn(lastWrite, process.romImage, romRead);
    if (romIsTorn && lastWrite && (lastWrite->keptAreas & ~process.areaMask) != 0) {
        page.appendStatusLine("Kept as the interrupted write was asked to: " +
                              KeptAreaNames(lastWrite->keptAreas & ~process.areaMask));
        process.areaMask |= lastWrite->keptAreas;
    }
    const std::optional<KeptAreas> kept = KeepAreasForRun(
        page, process.newImage, process.romImage, romRead, process.areaMask, unattended, lastWrite);
    if (!kept) return ProgramOutcome::NotProgrammed;
    // The boot block is kept by the BIOS when the request asks it to.
    const uint32_t keptAreas = kept->bits | (process.areaMask & kKeepBootBlock);
    if (PowerCheckWanted() && !BatteryCheckPasses()) {
        ShowBoxWithCause(page, "Battery Check Error !", "Check Power", platform::kMB_OK,
                         BatteryCause());
        return ProgramOutcome::NotProgrammed;
    }
    if (!UserConfirms(page)) return ProgramOutcome::NotProgrammed;
    const std::optional<BiosImageInfo> romForChecks = RomForChecks(
        page, process.romImage, romRead, process.newImage, process.areaMask, unattended, lastWrite);
    if (!romForChecks || VerifyImageAgainst(*romForChecks) != Passed) {
        return ProgramOutcome::NotProgrammed;
    }
    // The model the notebook is known as, for a run after an interrupted write.
    const std::string modelId(romForChecks->modelId, strnlen(romForChecks->modelId, 2));
    BackupHistoryEntry history(process.romImage, process.newImage, keptAreas, kept->from);
    std::string backupPath;
    if (!BackUpRomBeforeProgramming(page, process.romImage, RomAsRead(), romIsTorn, modelId,
                                    backupPath)) {
        history.setResult("not programmed: no backup");
        return ProgramOutcome::NotProgrammed;
    }
    if (romIsTorn) history.setLastGoodBackup(lastWrite ? lastWrite->backup : "");
    if (!backupPath.empty()) history.setBackup(backupPath.substr(backupPath.rfind('/') + 1));
    if (!OpenFlashDriver()) {
        ShowDriverOpenFailure(page);
        history.setResult("not programmed: driver not opened");
        return ProgramOutcome::NotProgrammed;
    }
    uint8_t status = 0;
    uint16_t version = 0;
    if (!WSBICheck(status, version)) {
        ShowPageBox(page, "Check BIOS Support Fail !", "Check BIOS Interface");
        CloseFlashDriver();
        history.setResult("not programmed: no BIOS support");
        return ProgramOutcome::NotProgrammed;
    }
    const ProgramSnapshot snapshot = SnapshotToProgram(page, lastWrite);
    const FlashWriteRecord record = RecordOfWrite(modelId, romIsTorn, lastWrite, backupPath);
    // On disk before the flash is touched.
    if (!RecordTheWrite(page, history, record)) {
        CloseFlashDriver();
        return ProgramOutcome::NotProgrammed;
    }
    page.showProgressWindow();
    page.appendStatusLine("Programming.........");
    page.repaint();
    const bool biosSaidYes = ProgramWithProgress(page, snapshot);
    page.hideProgressWindow();
    return FinishProgramming(page, snapshot, biosSaidYes, record, romIsTorn, backupPath, history);
}

}  // namespace

ProgramOutcome OnProgramBios() {
    if (runInProgress) return ProgramOutcome::NotProgrammed;
    RunGuard guard;
    const ProgramOutcome outcome = RunSteps(BoundGeneralPage());
    process.runOutcomes.note(ExitOutcome(outcome));
    return outcome;
}

bool ProgramRunInProgress() { return runInProgress; }

bool ProgramWithProgress(GeneralPage& page, const ProgramSnapshot& snapshot) {
    if (!CurrentFlashRoute().programsInBackground()) return ProgramOnThisThread(page, snapshot);
    return ProgramOnWorkerThread(page, snapshot) != 0;
}

uint32_t ProgramThreadProc(const ProgramSnapshot& snapshot) {
    const uint32_t result = ProgramFlashROM(snapshot) ? 1 : 0;
    programDoneEvent.signal();
    return result;
}

uint32_t ProgressTickThreadProc(platform::WindowHandle mainWindow) {
    while (progressTicking == 1) {
        if (!tickPending.exchange(true)) {
            if (platform::PostWindowMessage(mainWindow, ProgressStepMessage, 0, 0)) {
                programDoneEvent.nudge();
            } else {
                tickPending = false;
            }
        }
        std::this_thread::sleep_for(kTickPace);
    }
    return 0;
}

void OnProgressStep() {
    tickPending = false;
    if (progressTicking != 1) return;
    if (BoundGeneralPage().stepProgress()) platform::UpdateWindow(platform::GetMainWindow());
}

std::string BatteryCause() {
    constexpr char kCharge[] = " Connect mains power and charge the battery, then program again.";
    platform::SystemPowerStatus power;
    if (!platform::GetSystemPowerStatus(power)) {
        return "The notebook does not report its battery." + std::string(kCharge);
    }
    if (power.batteryFlag == kNoSystemBattery) {
        return "No battery found. Put the battery in, connect mains power, then program again.";
    }
    if (power.batteryLifePercent == kChargeUnknown)
        return "Battery level unknown." + std::string(kCharge);
    const std::string level = "Battery at " + std::to_string(power.batteryLifePercent) + " %";
    if (power.batteryLifePercent < kLowestCharge) {
        return level + ", at least " + std::to_string(kLowestCharge) + " % needed." + kCharge;
    }
    return level + " but critical." + kCharge;
}

bool BatteryCheckPasses() {
    platform::SystemPowerStatus power;
    if (!platform::GetSystemPowerStatus(power)) return false;
    if (power.batteryLifePercent == kChargeUnknown || power.batteryLifePercent < kLowestCharge) {
        return false;
    }
    return power.batteryFlag != kNoSystemBattery && power.batteryFlag != kCriticalBattery;
}

void SetRunThreadStartsForTesting(int starts) { process.runThreadStartsLeft = starts; }

namespace {

// The run's own records, put back by ResetProcessState().
void ResetProgramRunState() {
    programDoneEvent.clear();
    progressTicking = 0;
    tickPending = false;
    runInProgress = false;
}

[[maybe_unused]] const bool kRunResetRegistered = base::RegisterProcessReset(&ResetProgramRunState);

}  // namespace

}  // namespace tarvik
