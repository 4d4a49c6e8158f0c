#pragma once
// A name resolver that never answers until the test lets it go: every lookup
// hangs, as behind a name server that does not reply. Installed for the
// object's life; its destructor releases the hanging lookups.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarvik::testing {

class HangingResolver {
  public:
    HangingResolver();
    ~HangingResolver();
    HangingResolver(const HangingResolver&) = delete;
    HangingResolver& operator=(const HangingResolver&) = delete;

    // Waits (at most 10 s) until a lookup has reached the resolver.
    bool waitUntilAsked();

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool asked = false;
        bool free = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tarvik::testing
