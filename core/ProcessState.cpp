#include "core/ProcessState.h"

#include "core/PageLinks.h"

#include <new>

namespace tarvik {

ProcessState process;

bool ByteBuffer::allocate(size_t n) {
    bytes.reset(new (std::nothrow) uint8_t[n]());
    size = bytes ? n : 0;
    return bytes != nullptr;
}

void ByteBuffer::release() {
    bytes.reset();
    size = 0;
}

void ResetProcessState() {
    process = ProcessState{};
    generalPage = GeneralPageLinks{};
}

}  // namespace tarvik
