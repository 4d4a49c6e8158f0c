/*
 * Defines the single ProcessState and its buffer helpers; ResetProcessState rebuilds the record
 * from defaults before running the layer and platform resets.
 */
#include "core/ProcessState.h"

#include <new>

#include "base/ProcessResets.h"
#include "os/ProcessReset.h"

namespace tarvik {

ProcessState process;

bool ByteBuffer::allocate(size_t n) {
    bytes.reset(new (std::nothrow) uint8_t[n]());
    // A failed nothrow allocation leaves bytes null and size 0, so exists() and size agree.
    size = bytes ? n : 0;
    return bytes != nullptr;
}

void ByteBuffer::release() {
    bytes.reset();
    size = 0;
}

GeneralPage& BoundGeneralPage() {
    return process.generalPage ? *process.generalPage : WindowlessGeneralPage();
}

void ResetProcessState() {
    process = ProcessState{};
    base::RunRegisteredResets();
    platform::ResetPlatformState();
}

}  // namespace tarvik
