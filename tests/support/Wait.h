#pragma once
// The one bounded wait of the tests: checks a condition that another thread or
// process brings about, sleeping between checks, until it holds or a time limit
// passes.

#include <chrono>
#include <thread>

namespace tarvik::testing {

// Whether done() came to hold within timeout (real time). done is checked at
// once, then every step; the last check is made at or after the deadline.
template <class Condition>
bool WaitUntil(Condition&& done, std::chrono::steady_clock::duration timeout,
               std::chrono::steady_clock::duration step = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace tarvik::testing
