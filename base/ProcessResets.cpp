/*
 * Keeps up to eight reset functions in a fixed array. They are appended in registration order and
 * run in that order, with no locking, because registration only happens before other threads
 * start.
 */
#include "base/ProcessResets.h"

#include <cstddef>

namespace base {
namespace {

constexpr size_t kResetSlots = 8;

struct RegisteredResets {
    void (*resets[kResetSlots])() = {};
    size_t count = 0;
};

// Filled at static initialisation, before main() and any other thread.
RegisteredResets& Registered() {
    // A function-local static is built on its first call, so registrations from static
    // initialisers in other files find it ready whatever order those files start in.
    static RegisteredResets registered;
    return registered;
}

}  // namespace

bool RegisterProcessReset(void (*reset)()) {
    RegisteredResets& r = Registered();
    // A ninth registration is refused and leaves the earlier ones in place.
    if (!reset || r.count == kResetSlots) return false;
    r.resets[r.count++] = reset;
    return true;
}

void RunRegisteredResets() {
    const RegisteredResets& r = Registered();
    // Nothing is removed after running, so each later call runs the same functions again.
    for (size_t i = 0; i < r.count; ++i) r.resets[i]();
}

}  // namespace base
