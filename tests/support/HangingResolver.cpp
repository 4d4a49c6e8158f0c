/*
 * Replaces the name resolver with one that flags each lookup and then blocks it until the
 * destructor frees it or 60 s pass, returning no addresses either way.
 */
#include "tests/support/HangingResolver.h"

#include <chrono>
#include <string>
#include <vector>

#include "net/NameLookup.h"

namespace tarvik::testing {

HangingResolver::HangingResolver() {
    // The lambda owns a share of the state, so a lookup still hanging keeps the mutex and
    // condition variable alive after this object is destroyed.
    platform::SetNameResolver([state = state_](const std::string&) {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->asked = true;
        state->changed.notify_all();
        // Bounded: the test releases it at its end at the latest.
        state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state->free; });
        return std::vector<std::string>{};
    });
}

HangingResolver::~HangingResolver() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->free = true;
    }
    state_->changed.notify_all();
    platform::SetNameResolver(nullptr);
}

bool HangingResolver::waitUntilAsked() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->asked; });
}

}  // namespace tarvik::testing
