#pragma once
// The image a polling tick downloads, kept between ticks: each download goes
// into a scratch buffer, and only a complete image replaces the kept one. An
// HTTP(S) image whose strong ETag is unchanged since the last complete
// download is not transferred again; the kept bytes stand for it. Without a
// strong ETag (none, or a weak one) every poll transfers the whole image: a
// modification time cannot tell two images of the same size apart.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class PolledImage {
  public:
    struct Outcome {
        uint32_t bytes = 0;     // bytes delivered, as downloadImage counts them
        bool complete = false;  // exactly imageSize bytes: image() holds them
        bool reused = false;    // unchanged on the server; nothing was transferred
        bool aborted = false;   // stopped through the abort flag
    };

    // Downloads url, expecting an image of imageSize bytes. abort (any thread)
    // stops the transfer; totalTimeoutMs (0: the Internet client's own limit)
    // bounds it.
    Outcome fetch(std::string_view url, uint32_t imageSize,
                  const std::atomic<bool>* abort = nullptr, uint32_t totalTimeoutMs = 0);

    // The last complete image (imageSize bytes); null before the first one.
    const uint8_t* image() const { return kept_.empty() ? nullptr : kept_.data(); }
    // Body bytes that came over the connection in the last fetch.
    uint64_t lastTransferBytes() const { return lastTransferBytes_; }

  private:
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> kept_;
    std::string keptUrl_;
    std::string etag_;  // strong ETag of the kept image, else empty
    uint64_t lastTransferBytes_ = 0;
};

// True for an entity tag that names exact bytes: a quoted tag without "W/".
bool IsStrongEtag(std::string_view etag);

}  // namespace tarvik
