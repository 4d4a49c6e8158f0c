#pragma once
// What the watch tells about what it refuses. A refusal is said once for each
// new reason (a "Program Status" line, a history line and a notification of
// the tray icon); the same reason again says nothing more until a poll is
// accepted. With an image key, a site without a valid release manifest for
// more than a day is said once a day, with the last manifest's expiry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

inline constexpr uint64_t kStaleManifestSeconds = 24u * 3600u;

class RefusalNotices {
  public:
    // The watch starts at nowSeconds: the day without a manifest counts from here.
    void start(uint64_t nowSeconds);
    // A poll refused the site's files for reason: true when it is a new reason.
    bool refused(std::string_view reason);
    // A poll found nothing to refuse.
    void accepted() { lastReason_.clear(); }
    // A signed, well-formed manifest expiring at expires; valid: it was accepted.
    void manifestSeen(uint64_t nowSeconds, uint64_t expires, bool valid);
    // At the end of a poll with an image key: the notice that no valid manifest
    // was seen for more than a day, once a day; nothing otherwise.
    std::optional<std::string> staleNotice(uint64_t nowSeconds);

  private:
    std::string lastReason_;
    uint64_t validSeenAt_ = 0;
    std::optional<uint64_t> lastExpiry_;
    std::optional<uint64_t> staleSaidAt_;
};

// "Service site BIOS refused: <reason>"
std::string RefusalLine(std::string_view reason);

}  // namespace tarvik
