/*
 * Formats the channel's failure texts and hands each, with its caption, to the FlashReporter held
 * in an atomic slot. SetFlashReporter fills the slot, and while it is null every report is
 * dropped.
 */
#include "flash/ChannelMessages.h"

#include <atomic>
#include <cstdio>

#include "flash/BiosCallBlock.h"
#include "flash/FlashReporter.h"
#include "os/Device.h"

namespace tarvik {

namespace {
// One message buffer for the whole channel.
constexpr size_t kMessageChars = 255;

// Atomic so a worker thread can report while another thread installs or swaps the reporter.
std::atomic<FlashReporter*> installedReporter{nullptr};
}  // namespace

void SetFlashReporter(FlashReporter* reporter) { installedReporter.store(reporter); }

FlashReporter* InstalledFlashReporter() { return installedReporter.load(); }

void ReportChannelFailure(const char* text, const char* caption) {
    if (FlashReporter* reporter = InstalledFlashReporter()) reporter->reportFailure(text, caption);
}

void ReportDeviceIoControlFailed(const char* caption) {
    // Room for kMessageChars plus the terminator; snprintf cuts any longer text at 255 characters.
    char message[kMessageChars + 1];
    std::snprintf(message, sizeof message, "DeviceIoControl failed, Error: %d",
                  static_cast<int>(platform::GetLastError()));
    ReportChannelFailure(message, caption);
}

void ReportFunctionNotSupported(uint32_t replyEax) {
    char message[kMessageChars + 1];
    std::snprintf(message, sizeof message, "Function not supported, Status: %d",
                  static_cast<int>(HighByte(replyEax)));
    ReportChannelFailure(message, "LoadSetupDefault");
}

}  // namespace tarvik
