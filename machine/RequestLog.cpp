/*
 * Keeps a process-wide, mutex-guarded queue of copies of the driver's requests and replies,
 * dropping the oldest once 256 are held.
 */
#include "machine/RequestLog.h"

#include <deque>
#include <mutex>

namespace machine {

namespace {

constexpr size_t kMaxLogged = 256;

struct Log {
    std::mutex mutex;
    std::deque<LoggedRequest> requests;
};

Log& TheLog() {
    static Log log;
    return log;
}

}  // namespace

std::vector<LoggedRequest> LoggedRequests() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return std::vector<LoggedRequest>(log.requests.begin(), log.requests.end());
}

void ClearRequestLog() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.requests.clear();
}

void RecordRequest(uint32_t code, const uint8_t* input, uint32_t inputSize, const uint8_t* reply,
                   uint32_t replySize, bool delivered) {
    LoggedRequest entry;
    entry.code = code;
    // A null buffer leaves that side empty whatever size is given; the copies are made before the
    // lock is taken.
    if (input) entry.input.assign(input, input + inputSize);
    if (reply) entry.reply.assign(reply, reply + replySize);
    entry.delivered = delivered;
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.requests.push_back(std::move(entry));
    // Adding the 257th entry removes the first, so the log never holds more than 256.
    if (log.requests.size() > kMaxLogged) log.requests.pop_front();
}

}  // namespace machine
