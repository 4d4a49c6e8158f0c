/*
 * Builds the messages for a flash driver that did not open, from whether the current flash route
 * reports a missing driver file. MissingDriverFileLine gives a status line or nothing,
 * DriverOpenCause a cause with a remedy, and ShowDriverOpenFailure shows the failure box with that
 * cause.
 */
#include "update/MissingDriverFile.h"

#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "flash/FlashRoute.h"
#include "os/Files.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {
constexpr char kOpenDriverCaption[] = "Open Driver";
}  // namespace

std::string MissingDriverFileLine() {
    const std::string missing = CurrentFlashRoute().missingDriverFile();
    return missing.empty() ? std::string() : "Driver file not found: " + missing;
}

std::string DriverOpenCause() {
    const std::string missing = CurrentFlashRoute().missingDriverFile();
    // An empty name means the file was found, so the driver itself failed to open.
    if (missing.empty()) {
        return "The flash driver is there but did not open. Restart the notebook, then start "
               "Tarvik again.";
    }
    return "Driver file not found: " + missing + ", looked for in " + platform::CurrentDirectory() +
           ". Put " + missing +
           " from the Tarvik package beside Tarvik.exe, then start Tarvik again.";
}

void ShowDriverOpenFailure(GeneralPage& page) {
    ShowBoxWithCause(page, "Device Driver Open Fail !", kOpenDriverCaption, platform::kMB_OK,
                     DriverOpenCause());
}

}  // namespace tarvik
