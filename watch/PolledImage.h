#pragma once
// The image a polling tick downloads, kept between ticks: each download goes
// into a scratch buffer, and only a complete image replaces the kept one. An
// HTTP(S) image that has not changed since the last complete download (by its
// ETag or Last-Modified) is not transferred again; the kept bytes stand for it.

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
    };

    // Downloads url, expecting an image of imageSize bytes.
    Outcome fetch(std::string_view url, uint32_t imageSize);

    // The last complete image (imageSize bytes); null before the first one.
    const uint8_t* image() const { return kept_.empty() ? nullptr : kept_.data(); }
    // Body bytes that came over the connection in the last fetch.
    uint64_t lastTransferBytes() const { return lastTransferBytes_; }

  private:
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> kept_;
    std::string keptUrl_;
    std::string etag_;
    std::string lastModified_;
    uint64_t lastTransferBytes_ = 0;
};

}  // namespace tarvik
