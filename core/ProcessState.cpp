#include "core/ProcessState.h"

#include <new>

#include "platform/ProcessReset.h"
#include "platform/window/WindowSystemReset.h"

namespace tarvik {

ProcessState process;

namespace {

constexpr size_t kResetSlots = 8;

struct RegisteredResets {
    void (*resets[kResetSlots])() = {};
    size_t count = 0;
};

// Filled at static initialisation, before main() and any other thread.
RegisteredResets& Registered() {
    static RegisteredResets registered;
    return registered;
}

}  // namespace

bool ByteBuffer::allocate(size_t n) {
    bytes.reset(new (std::nothrow) uint8_t[n]());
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

bool RegisterProcessReset(void (*reset)()) {
    RegisteredResets& r = Registered();
    if (!reset || r.count == kResetSlots) return false;
    r.resets[r.count++] = reset;
    return true;
}

void ResetProcessState() {
    process = ProcessState{};
    platform::ResetWindowSystem();
    platform::ResetPlatformState();
    const RegisteredResets& r = Registered();
    for (size_t i = 0; i < r.count; ++i) r.resets[i]();
}

}  // namespace tarvik
