#include "flash/ChannelMessages.h"

#include <cstdio>

#include "flash/BiosCallBlock.h"
#include "platform/Device.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {
// One message buffer for the whole channel.
constexpr size_t kMessageChars = 255;
}  // namespace

void ShowChannelBox(const char* text, const char* caption) {
    platform::ShowMessageBox(nullptr, text, caption, platform::kMB_OK);
}

void ShowDeviceIoControlFailed(const char* caption) {
    char message[kMessageChars + 1];
    std::snprintf(message, sizeof message, "DeviceIoControl failed, Error: %d",
                  static_cast<int>(platform::GetLastError()));
    ShowChannelBox(message, caption);
}

void ShowFunctionNotSupported(uint32_t replyEax) {
    char message[kMessageChars + 1];
    std::snprintf(message, sizeof message, "Function not supported, Status: %d",
                  static_cast<int>(HighByte(replyEax)));
    ShowChannelBox(message, "LoadSetupDefault");
}

}  // namespace tarvik
