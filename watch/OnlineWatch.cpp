/*
 * Drives the tray watch on the main thread. enterTray arms a spread first tick, and onTimer starts
 * a poll whose fetch runs on the PollTransfer worker and writes into fetched_ and polled_.
 * onTransferDone collects that result and then refuses it, backs off, or copies the image into
 * imageBuffer for scanning, quiet verification and an offer. Failures raise failedPolls_ and rearm
 * the timer with a growing delay, while an accepted poll resets it. inTick_ and stoppedForGood_
 * keep ticks and late results out while the offer runs or after the window left the tray, and
 * timerAtPeriod_ tells a tick whether the timer must go back to the period.
 */
#include "watch/OnlineWatch.h"

#include <cstring>
#include <span>
#include <string>

#include "base/Clock.h"
#include "base/FileRecords.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "image/ImageScan.h"
#include "image/ImageSignature.h"
#include "image/LoadBiosImage.h"
#include "image/SignedRelease.h"
#include "image/VerifyImage.h"
#include "update/BackupHistory.h"
#include "watch/OfferLines.h"
#include "watch/PollSchedule.h"
#include "watch/PollUrl.h"
#include "watch/PollingPeriod.h"
#include "watch/TrayIcon.h"
#include "window/MessageBox.h"
#include "window/Resources.h"

namespace tarvik {
namespace {

// String resource identifiers for the exit question box, and the most characters kept of each
// text.
constexpr int kExitQuestionString = 102;
constexpr int kExitCaptionString = 103;
constexpr size_t kExitQuestionChars = 255;
constexpr size_t kExitCaptionChars = 99;
constexpr char kTrayTip[] = "Tarvik";
constexpr char kLoadedLine[] = "Loading BIOS binary file OK !!!";

// Tells nothing and declines an older image, as the quiet check; keeps the
// text of the failure it was told.
class WatchVerifyReporter final : public VerifyReporter {
  public:
    // Keeps only the box text pointer, which takeFetchedImage hands back as the refusal reason;
    // the other arguments are dropped.
    void reportFailure(const char* boxText, const char*, bool, std::string_view) override {
        failure = boxText;
    }
    // Both questions answer no without asking anyone, so a poll never waits on a prompt and an
    // older image is not taken.
    bool acceptOlderImage() override { return false; }
    bool confirmDowngrade() override { return false; }
    const char* failure = nullptr;
};

// Failures of the image's own bytes: a transfer may have mixed two images.
bool BytesMayBeWrong(VerifyResult result) {
    // These results mean the bytes themselves may be bad, so the caller drops the polled image and
    // the next poll transfers it whole instead of reusing the kept copy.
    return result == SizeError || result == ChecksumError || result == FSegmentMissing;
}

uint64_t NowSeconds() { return base::CurrentClock().unixSeconds(); }

// Cuts the loaded text to maxChars, so the message box never shows more than the fixed lengths
// above; shorter text is returned as loaded.
std::string LoadBoundedString(int id, size_t maxChars) {
    std::string text = platform::LoadStringResource(id);
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

// "POLLINGTIME=-1 is not usable: polling every 5 minutes"
std::string UnusablePollingTimeLine(int32_t pollingTime) {
    // The minutes come from PollingMinutes, so the line names the period the watch actually uses
    // for the unusable setting.
    return "POLLINGTIME=" + std::to_string(pollingTime) + " is not usable: polling every " +
           std::to_string(PollingMinutes(pollingTime)) + " minutes";
}

}  // namespace

// A uniform draw in [0, 1) from the seeded minstd_rand, which is the unit PollSchedule expects.
double OnlineWatch::randomUnit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

// Every arm clears timerAtPeriod_, so the tick that follows a first delay or a back-off goes
// through startTimer and rearms at the period.
void OnlineWatch::armTimer(uint32_t delayMs) {
    timerAtPeriod_ = false;
    pollTimerId_ = host_.setTimer(kPollTimerId, delayMs);
}

// armTimer clears the flag, so it is set only after the timer was armed at the full period.
void OnlineWatch::startTimer() {
    armTimer(PollingPeriodMs(process.options.pollingTime));
    timerAtPeriod_ = true;
}

// Does nothing once polling has stopped or no timer exists. Otherwise it counts the failure and
// arms a back-off; e.g. with a 300000 ms period and a second failure the step is 300000 x 4 =
// 1200000, so the delay falls between 600000 and 1200000 ms, or later after a Retry-After.
void OnlineWatch::scheduleAfterFailure() {
    if (stoppedForGood_ || pollTimerId_ == 0) return;
    ++failedPolls_;
    armTimer(FailedPollDelayMs(PollingPeriodMs(process.options.pollingTime), failedPolls_,
                               fetched_.retryAfterSeconds, randomUnit()));
}

// The line is shown only when the options do not require a signature.
void OnlineWatch::sayImagesUnsigned() {
    if (!ImageSignatureRequired(process.options)) {
        BoundGeneralPage().appendStatusLine(kUnsignedImagesLine);
    }
}

// The status line, the refusal record and the tray notice go out only when notices_.refused allows
// it; the back-off follows every refusal either way.
void OnlineWatch::refuse(const char* reason) {
    if (notices_.refused(reason)) {
        const std::string line = RefusalLine(reason);
        BoundGeneralPage().appendStatusLine(line);
        WriteRefusalLine(base::UtcTimeText(NowSeconds()), process.options.ftpFile, reason);
        showTrayNotice(host_.window(), line);
    }
    scheduleAfterFailure();
}

// Applies only when signatures are required. staleNotice decides from the current time whether a
// notice is due, and that notice goes to both the status page and the tray.
void OnlineWatch::sayStaleManifest() {
    if (!ImageSignatureRequired(process.options)) return;
    const std::optional<std::string> notice = notices_.staleNotice(NowSeconds());
    if (!notice) return;
    BoundGeneralPage().appendStatusLine(*notice);
    showTrayNotice(host_.window(), *notice);
}

// An unusable POLLINGTIME is still polled with, at the period PollingPeriodMs derives; notices_
// starts its clock before the first tick.
void OnlineWatch::enterTray() {
    const int32_t pollingTime = process.options.pollingTime;
    if (!IsUsablePollingTime(pollingTime)) {
        BoundGeneralPage().appendStatusLine(UnusablePollingTimeLine(pollingTime));
    }
    sayImagesUnsigned();
    notices_.start(NowSeconds());
    // Spread: notebooks started together poll at different moments.
    armTimer(FirstPollDelayMs(PollingPeriodMs(pollingTime), randomUnit()));
    setTrayIcon(host_.window(), platform::TrayOperation::Add, kTrayTip);
    host_.hideMainWindow();
}

void OnlineWatch::onTimer(uint32_t timerId) {
    // A modal dialog or the programming run started from a poll pumps messages;
    // a tick that arrives meanwhile, or while a transfer runs, is skipped.
    if (timerId != kPollTimerId || inTick_ || stoppedForGood_ || transfer_.running()) return;
    // The first tick after a spread delay or a back-off rearms the timer at the fixed period
    // before polling.
    if (!timerAtPeriod_) startTimer();
    startPoll();
}

// Needs a ROM image. The image buffer is allocated once, at romSize plus kImageBufferExtraBytes,
// and newImage points into it. Any early return here counts no failure and does not rearm, so the
// periodic timer simply tries again at the next tick.
void OnlineWatch::startPoll() {
    const uint32_t romSize = process.romImage.length;
    if (romSize == 0) return;
    if (!process.imageBuffer.exists()) {
        if (!process.imageBuffer.allocate(static_cast<size_t>(romSize) + kImageBufferExtraBytes))
            return;
        process.newImage.data = process.imageBuffer.data();
    }
    if (process.newImage.data == nullptr) process.newImage.data = process.imageBuffer.data();

    // When the URL built from the server and the model would not fit, this poll is skipped.
    if (!PreparePollUrl(process.options, process.romImage.modelId)) return;
    // The worker gets its own copies of what it reads.
    const std::string url(process.options.ftpFile);
    const UpdateOptions options = process.options;
    const uint32_t limitMs = PollTransferLimitMs(PollingPeriodMs(process.options.pollingTime));
    // Reset before the worker starts, so a result from an earlier poll cannot be read; the worker
    // owns fetched_ and polled_ until onTransferDone waits for it.
    fetched_ = PollFetchResult{};
    transfer_.start(
        [this, url, romSize, options, limitMs](const std::atomic<bool>& abort) {
            fetched_ = FetchPolledImage(polled_, url, romSize, options, abort, limitMs);
        },
        host_.transferDoneNotice());
}

// A notice with nothing to collect is ignored. After wait(), fetched_ and polled_ belong to the
// main thread again. An aborted transfer, a stopped watch or a running offer leaves the result
// unused and schedules nothing.
void OnlineWatch::onTransferDone() {
    if (!transfer_.running()) return;
    transfer_.wait();
    if (transfer_.aborted() || stoppedForGood_ || inTick_) return;
    if (fetched_.refusal != nullptr) {
        refuse(fetched_.refusal);
    } else if (fetched_.failed) {
        scheduleAfterFailure();
    } else {
        // takeFetchedImage returns a refusal text or null, and it sets passed only on verification
        // success. A null without passed (incomplete, wrong size, no room, or a quiet failure)
        // still resets the failure count.
        bool passed = false;
        const char* refusal = takeFetchedImage(passed);
        if (refusal != nullptr) {
            refuse(refusal);
        } else {
            failedPolls_ = 0;
            notices_.accepted();
        }
        if (passed) {
            // inTick_ blocks ticks and transfer results while the offer dialog or the programming
            // run pumps messages; the return also skips the stale-manifest notice.
            inTick_ = true;
            offerNewImage();
            inTick_ = false;
            return;
        }
    }
    sayStaleManifest();
}

// Returns null without taking anything unless the fetch brought a complete, signature-accepted
// image of the ROM's size. With signatures required, the manifest is checked against this
// notebook. Its expiry is recorded unless the signature was bad or the manifest malformed. A
// manifest for another size or image drops the polled copy so the next poll refetches it.
const char* OnlineWatch::takeFetchedImage(bool& passed) {
    const uint32_t romSize = process.romImage.length;
    if (!fetched_.image.complete || !fetched_.signatureAccepted) return nullptr;
    if (fetched_.image.bytes != romSize || polled_.image() == nullptr) return nullptr;
    NewImageRelease release;
    if (ImageSignatureRequired(process.options)) {
        const ReleaseFacts facts = CurrentReleaseFacts();
        const ReleaseRefusal refusal = CheckSignedRelease(
            process.options, fetched_.manifest, fetched_.manifestSignature,
            std::span<const uint8_t>(polled_.image(), romSize), facts, release.manifest);
        if (refusal != ReleaseRefusal::BadSignature && refusal != ReleaseRefusal::Malformed) {
            notices_.manifestSeen(facts.nowSeconds, release.manifest.expires,
                                  refusal == ReleaseRefusal::None);
        }
        if (refusal == ReleaseRefusal::OtherSize || refusal == ReleaseRefusal::OtherImage) {
            polled_.drop();
        }
        if (refusal != ReleaseRefusal::None) return ReleaseRefusalText(refusal);
        release.present = true;
    }
    // When imageBuffer has no room this returns null before newImageRelease changes.
    if (!takeDownloadedImage(polled_.image(), romSize)) return nullptr;
    process.newImageRelease = release;

    // The scan and checksum run on the freshly copied bytes before VerifyImage judges them.
    ScanBiosImage(process.newImage);
    ComputeImageChecksum(process.newImage);
    WatchVerifyReporter quiet;
    const VerifyResult verified = VerifyImage(quiet);
    passed = verified == Passed;
    if (passed) return nullptr;
    if (BytesMayBeWrong(verified)) polled_.drop();
    // A signed release whose image the checks refuse is a refusal; an unsigned
    // image is refused quietly.
    return release.present ? quiet.failure : nullptr;
}

// Copies rather than pointing at polled_'s buffer, so newImage stays intact when a later fetch
// swaps polled_'s buffers.
bool OnlineWatch::takeDownloadedImage(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || process.imageBuffer.size < size) return false;
    std::memcpy(process.imageBuffer.data(), bytes, size);
    process.newImage.data = process.imageBuffer.data();
    process.newImage.length = size;
    return true;
}

// The timer is killed first so no tick fires while the offer is shown. pollTimerId_ keeps its
// value, so startTimer can rearm after a decline. Accepting leaves the tray, shows the main window
// and starts programming.
void OnlineWatch::offerNewImage() {
    if (pollTimerId_ != 0) host_.killTimer(pollTimerId_);
    for (const std::string& line :
         OfferLines(process.romImage, process.newImage, process.options.ftpFile)) {
        BoundGeneralPage().appendStatusLine(line);
    }
    sayImagesUnsigned();
    if (!host_.runFindNewBiosDialog()) {
        // The window may have been brought back from the tray while the question was open.
        if (!stoppedForGood_) startTimer();
        return;
    }
    setTrayIcon(host_.window(), platform::TrayOperation::Delete);
    host_.showMainWindow();
    BoundGeneralPage().appendStatusLine(kLoadedLine);
    ShowNewBiosInfo();
    host_.startProgramRun();
}

// Only this icon's double-click restores the window and only its right-click asks to exit; other
// messages are ignored.
void OnlineWatch::onTrayNotify(platform::WPARAM iconId, platform::LPARAM mouseMessage) {
    if (iconId != kTrayIconId) return;
    if (mouseMessage == platform::kWM_LBUTTONDBLCLK) {
        restoreWindow();
    } else if (mouseMessage == platform::kWM_RBUTTONDOWN) {
        askToExit();
    }
}

// Stops polling for good: the flag makes later ticks and transfer results be ignored, and a zero
// pollTimerId_ keeps scheduleAfterFailure from rearming.
void OnlineWatch::restoreWindow() {
    transfer_.abort();  // polling has ended; its result would not be used
    setTrayIcon(host_.window(), platform::TrayOperation::Delete);
    host_.showMainWindow();
    stoppedForGood_ = true;
    if (pollTimerId_ != 0) {
        host_.killTimer(pollTimerId_);
        pollTimerId_ = 0;
    }
}

// Acts only on Yes. The transfer is told to stop and the icon is removed before the close request
// is posted; PollTransfer's destructor later joins the worker.
void OnlineWatch::askToExit() {
    const std::string question = LoadBoundedString(kExitQuestionString, kExitQuestionChars);
    const std::string caption = LoadBoundedString(kExitCaptionString, kExitCaptionChars);
    const int answer = platform::ShowMessageBox(host_.window(), question, caption.c_str(),
                                                platform::kMB_YESNO | platform::kMB_ICONQUESTION);
    if (answer != platform::kIDYES) return;
    transfer_.abort();
    setTrayIcon(host_.window(), platform::TrayOperation::Delete);
    host_.postCloseRequest();
}

}  // namespace tarvik
