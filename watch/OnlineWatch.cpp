#include "watch/OnlineWatch.h"

#include <cstring>
#include <span>
#include <string>

#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "image/ImageScan.h"
#include "image/ImageSignature.h"
#include "image/LoadBiosImage.h"
#include "image/SignedRelease.h"
#include "image/VerifyImage.h"
#include "watch/OfferLines.h"
#include "watch/PollSchedule.h"
#include "watch/PollUrl.h"
#include "watch/PollingPeriod.h"
#include "watch/TrayIcon.h"
#include "window/MessageBox.h"
#include "window/Resources.h"

namespace tarvik {
namespace {

constexpr int kExitQuestionString = 102;
constexpr int kExitCaptionString = 103;
constexpr size_t kExitQuestionChars = 255;
constexpr size_t kExitCaptionChars = 99;
constexpr char kTrayTip[] = "Tarvik";
constexpr char kLoadedLine[] = "Loading BIOS binary file OK !!!";

std::string LoadBoundedString(int id, size_t maxChars) {
    std::string text = platform::LoadStringResource(id);
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

// "POLLINGTIME=-1 is not usable: polling every 5 minutes"
std::string UnusablePollingTimeLine(int32_t pollingTime) {
    return "POLLINGTIME=" + std::to_string(pollingTime) + " is not usable: polling every " +
           std::to_string(PollingMinutes(pollingTime)) + " minutes";
}

}  // namespace

double OnlineWatch::randomUnit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

void OnlineWatch::armTimer(uint32_t delayMs) {
    timerAtPeriod_ = false;
    pollTimerId_ = host_.setTimer(kPollTimerId, delayMs);
}

void OnlineWatch::startTimer() {
    armTimer(PollingPeriodMs(process.options.pollingTime));
    timerAtPeriod_ = true;
}

void OnlineWatch::scheduleAfterFailure() {
    if (stoppedForGood_ || pollTimerId_ == 0) return;
    ++failedPolls_;
    armTimer(FailedPollDelayMs(PollingPeriodMs(process.options.pollingTime), failedPolls_,
                               fetched_.retryAfterSeconds, randomUnit()));
}

void OnlineWatch::enterTray() {
    const int32_t pollingTime = process.options.pollingTime;
    if (!IsUsablePollingTime(pollingTime)) {
        BoundGeneralPage().appendStatusLine(UnusablePollingTimeLine(pollingTime));
    }
    // Spread: notebooks started together poll at different moments.
    armTimer(FirstPollDelayMs(PollingPeriodMs(pollingTime), randomUnit()));
    setTrayIcon(host_.window(), platform::TrayOperation::Add, kTrayTip);
    host_.hideMainWindow();
}

void OnlineWatch::onTimer(uint32_t timerId) {
    // A modal dialog or the programming run started from a poll pumps messages;
    // a tick that arrives meanwhile, or while a transfer runs, is skipped.
    if (timerId != kPollTimerId || inTick_ || stoppedForGood_ || transfer_.running()) return;
    if (!timerAtPeriod_) startTimer();
    startPoll();
    process.quietCheck = 0;
}

void OnlineWatch::startPoll() {
    const uint32_t romSize = process.romImage.length;
    if (romSize == 0) return;
    if (!process.imageBuffer.exists()) {
        if (!process.imageBuffer.allocate(static_cast<size_t>(romSize) + kImageBufferExtraBytes))
            return;
        process.newImage.data = process.imageBuffer.data();
    }
    if (process.newImage.data == nullptr) process.newImage.data = process.imageBuffer.data();

    if (!PreparePollUrl(process.options, process.romImage.modelId)) return;
    // The worker gets its own copies of what it reads.
    const std::string url(process.options.ftpFile);
    const UpdateOptions options = process.options;
    const uint32_t limitMs = PollTransferLimitMs(PollingPeriodMs(process.options.pollingTime));
    fetched_ = PollFetchResult{};
    transfer_.start(
        [this, url, romSize, options, limitMs](const std::atomic<bool>& abort) {
            fetched_ = FetchPolledImage(polled_, url, romSize, options, abort, limitMs);
        },
        host_.transferDoneNotice());
}

void OnlineWatch::onTransferDone() {
    if (!transfer_.running()) return;
    transfer_.wait();
    if (transfer_.aborted() || stoppedForGood_ || inTick_) return;
    if (fetched_.failed) {
        scheduleAfterFailure();
        return;
    }
    failedPolls_ = 0;
    inTick_ = true;
    takeFetchedImage();
    process.quietCheck = 0;
    inTick_ = false;
}

void OnlineWatch::takeFetchedImage() {
    const uint32_t romSize = process.romImage.length;
    if (!fetched_.image.complete || !fetched_.signatureAccepted) return;
    if (fetched_.image.bytes != romSize || polled_.image() == nullptr) return;
    NewImageRelease release;
    if (ImageSignatureRequired(process.options)) {
        release.present =
            CheckSignedRelease(process.options, fetched_.manifest, fetched_.manifestSignature,
                               std::span<const uint8_t>(polled_.image(), romSize),
                               CurrentReleaseFacts(), release.manifest) == ReleaseRefusal::None;
        if (!release.present) return;
    }
    if (!takeDownloadedImage(polled_.image(), romSize)) return;
    process.newImageRelease = release;

    ScanBiosImage(process.newImage);
    ComputeImageChecksum(process.newImage);
    process.quietCheck = 1;
    if (VerifyImage() != Passed) return;
    offerNewImage();
}

bool OnlineWatch::takeDownloadedImage(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || process.imageBuffer.size < size) return false;
    std::memcpy(process.imageBuffer.data(), bytes, size);
    process.newImage.data = process.imageBuffer.data();
    process.newImage.length = size;
    return true;
}

void OnlineWatch::offerNewImage() {
    if (pollTimerId_ != 0) host_.killTimer(pollTimerId_);
    for (const std::string& line :
         OfferLines(process.romImage, process.newImage, process.options.ftpFile)) {
        BoundGeneralPage().appendStatusLine(line);
    }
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

void OnlineWatch::onTrayNotify(platform::WPARAM iconId, platform::LPARAM mouseMessage) {
    if (iconId != kTrayIconId) return;
    if (mouseMessage == platform::kWM_LBUTTONDBLCLK) {
        restoreWindow();
    } else if (mouseMessage == platform::kWM_RBUTTONDOWN) {
        askToExit();
    }
}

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
