/*
 * Runs one poll's work on a std::thread with an atomic abort flag, which the destructor sets
 * before joining.
 */
#include "watch/PollTransfer.h"

#include <system_error>
#include <utility>

namespace tarvik {

PollTransfer::~PollTransfer() {
    abort();
    wait();
}

bool PollTransfer::start(Work work, std::function<void()> notice) {
    if (running()) return false;
    // Reset before the thread starts, so an earlier abort cannot stop the new work.
    abort_ = false;
    try {
        worker_ = std::thread([this, work = std::move(work), notice = std::move(notice)] {
            work(abort_);
            if (notice) notice();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PollTransfer::wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace tarvik
