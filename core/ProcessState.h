#pragma once
// Every process-wide record of the program, declared in one place so that a
// test resets the whole process state with ResetProcessState().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BiosImageInfo.h"
#include "core/GeneralPage.h"
#include "core/ReleaseManifest.h"
#include "core/RunOutcomeRecord.h"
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

inline constexpr intptr_t kInvalidHandle = -1;
// imageBuffer holds the ROM size and this much more: the most of a file the
// load reads, and so the largest package whose image it finds.
inline constexpr size_t kImageBufferExtraBytes = 0x200000;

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
    int32_t quietCheck = 0;
    int32_t alreadyRunning = 0;
    std::string ownImageFileName;  // the whole base name + ".exe", never cut
    intptr_t flashDeviceHandle = kInvalidHandle;
    // The General page the commands report to; null while none is bound.
    GeneralPage* generalPage = nullptr;
    // Thread starts a programming run may still make; -1 for no limit (tests).
    int32_t runThreadStartsLeft = -1;
    // The flash route chosen at start (NT or 9x); null until chosen. Set on the
    // UI thread before any worker starts.
    const FlashRoute* flashRoute = nullptr;
    // How the programming runs ended, for the exit status.
    RunOutcomeRecord runOutcomes;
    // Items of the setting file that were not applied, as they are shown.
    std::vector<std::string> ignoredSettingItems;

    uint32_t areasFound() const { return statusWord & 0x0F; }
    uint32_t startupStatus() const { return statusWord & 0x70; }
};

// The one instance of the process.
extern ProcessState process;

// The bound General page, or the windowless one.
GeneralPage& BoundGeneralPage();

// The one reset: puts every record of the process back to its value at program
// start (which unbinds the General page and forgets the flash route), then runs
// the resets the layers registered (base/ProcessResets: the window system's
// posted messages, timers, modal dialog stack, installed desktop and window
// registry; the Internet client's limits; the programming run's flags), then
// the OS services' (beeps and privileges, open devices, service handles, the
// notebook's request log and physical windows).
void ResetProcessState();

}  // namespace tarvik
