#include "watch/RefusalNotices.h"

#include "base/FileRecords.h"

namespace tarvik {

void RefusalNotices::start(uint64_t nowSeconds) {
    validSeenAt_ = nowSeconds;
    staleSaidAt_.reset();
}

bool RefusalNotices::refused(std::string_view reason) {
    if (reason == lastReason_) return false;
    lastReason_.assign(reason);
    return true;
}

void RefusalNotices::manifestSeen(uint64_t nowSeconds, uint64_t expires, bool valid) {
    lastExpiry_ = expires;
    if (!valid) return;
    validSeenAt_ = nowSeconds;
    staleSaidAt_.reset();
}

std::optional<std::string> RefusalNotices::staleNotice(uint64_t nowSeconds) {
    if (nowSeconds < validSeenAt_ || nowSeconds - validSeenAt_ <= kStaleManifestSeconds) {
        return std::nullopt;
    }
    if (staleSaidAt_ && nowSeconds - *staleSaidAt_ < kStaleManifestSeconds) return std::nullopt;
    staleSaidAt_ = nowSeconds;
    std::string notice = "No valid release manifest for over a day";
    if (lastExpiry_) {
        notice += *lastExpiry_ <= nowSeconds ? ": the last expired " : ": the last expires ";
        notice += base::UtcTimeText(*lastExpiry_);
    }
    return notice;
}

std::string RefusalLine(std::string_view reason) {
    return "Service site BIOS refused: " + std::string(reason);
}

}  // namespace tarvik
