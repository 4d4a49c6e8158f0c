#pragma once
// A record of the I/O controls that reached the flash driver in this process,
// so that tests can check the exact bytes a request carried.

#include <cstdint>
#include <vector>

namespace machine {

struct LoggedRequest {
    uint32_t code = 0;
    std::vector<uint8_t> input;  // the request block as sent
    std::vector<uint8_t> reply;  // the reply block; empty when not delivered
    bool delivered = false;
};

// The last requests (at most 256), oldest first.
std::vector<LoggedRequest> LoggedRequests();
void ClearRequestLog();

// Called by the driver for each request.
void RecordRequest(uint32_t code, const uint8_t* input, uint32_t inputSize, const uint8_t* reply,
                   uint32_t replySize, bool delivered);

}  // namespace machine
