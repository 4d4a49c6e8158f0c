#pragma once
// Every process-wide record of the program, declared in one place so that a
// test resets the whole process state with ResetProcessState().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/BiosImageInfo.h"
#include "core/GeneralPage.h"
#include "core/ReleaseManifest.h"
#include "core/UpdateOptions.h"

namespace tarvik {

class FlashRoute;

// A zero-filled byte buffer that is allocated, reused and released as a whole.
struct ByteBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;

    bool exists() const { return bytes != nullptr; }
    // Allocates size zero bytes; false when the allocation fails.
    bool allocate(size_t n);
    void release();
    uint8_t* data() { return bytes.get(); }
};

// Scan codes typed into the setup password dialog.
struct PasswordEntry {
    int32_t keyCount = 0;
    uint8_t scanCodes[9] = {};
};

inline constexpr intptr_t kInvalidHandle = -1;
inline constexpr size_t kTrayTipChars = 63;

struct ProcessState {
    UpdateOptions options;
    uint32_t areaMask = 0;
    uint32_t statusWord = 0;  // areasFound | startupStatus
    BiosImageInfo newImage;
    NewImageRelease newImageRelease;  // the signed release newImage came in through
    BiosImageInfo romImage;
    ByteBuffer imageBuffer;   // romSize + 2 MiB, receives loaded files
    ByteBuffer romCopy;       // romSize bytes of the ROM as last read
    int32_t romDataRead = 0;  // 1 when romCopy holds bytes read from the ROM
    PasswordEntry passwordEntry;
    int32_t quietCheck = 0;
    int32_t alreadyRunning = 0;
    std::string ownImageFileName;  // the whole base name + ".exe", never cut
    char trayTipText[kTrayTipChars + 1] = {};
    intptr_t flashDeviceHandle = kInvalidHandle;
    int32_t programResult = 0;
    // The General page the commands report to; null while none is bound.
    GeneralPage* generalPage = nullptr;
    // Thread starts a programming run may still make; -1 for no limit (tests).
    int32_t runThreadStartsLeft = -1;
    // The flash route chosen at start (NT or 9x); null until chosen. Set on the
    // UI thread before any worker starts.
    const FlashRoute* flashRoute = nullptr;

    uint32_t areasFound() const { return statusWord & 0x0F; }
    uint32_t startupStatus() const { return statusWord & 0x70; }
};

// The one instance of the process.
extern ProcessState process;

// The bound General page, or the windowless one.
GeneralPage& BoundGeneralPage();

// The one reset: puts every record of the process back to its value at program
// start, unbinds the General page, forgets the flash route, and resets the platform's process-wide
// records (open devices, service handles, internet limits, the notebook's
// request log and physical windows). The programming run keeps no state of its
// own between runs.
void ResetProcessState();

}  // namespace tarvik
