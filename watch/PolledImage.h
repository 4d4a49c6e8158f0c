#pragma once
// The image a polling tick downloads, kept between ticks: each download goes
// into a scratch buffer, and only a complete image replaces the kept one. An
// HTTP(S) image whose strong ETag is unchanged since the last complete
// download is not transferred again; the kept bytes stand for it. Without a
// strong ETag (none, or a weak one) every poll transfers the whole image: a
// modification time cannot tell two images of the same size apart.
//
// A download that breaks off (a slow link, the poll's time limit) keeps what
// arrived when the server named the image with a strong ETag; the next poll
// asks for the rest of that same image (Range with If-Range) and joins the
// two. The partial image is at most imageSize bytes in memory, one at a time;
// it is dropped when the image changes (another tag, URL or size) or a poll
// ends any other way.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InternetSession;
}

namespace tarvik {

class PolledImage {
  public:
    struct Outcome {
        uint32_t bytes = 0;     // bytes delivered, as downloadImage counts them
        bool complete = false;  // imageSize bytes (a longer file read up to it): image() holds them
        bool reused = false;    // unchanged on the server; nothing was transferred
        bool aborted = false;   // stopped through the abort flag
        bool resumed = false;   // continued the partial image of an earlier poll
        // The server could not be reached, refused, or sent nothing new: the watch backs off.
        bool failed = false;
        // The server answered 404: no image there yet, which is no failure of the site.
        bool notFound = false;
        int64_t retryAfterSeconds = -1;  // asked by a 429 or 503 answer; -1: none
    };

    // Downloads url, expecting an image of imageSize bytes. abort (any thread)
    // stops the transfer; totalTimeoutMs (0: the Internet client's own limit)
    // bounds it. With a session, the connection is kept for the next request.
    Outcome fetch(std::string_view url, uint32_t imageSize,
                  const std::atomic<bool>* abort = nullptr, uint32_t totalTimeoutMs = 0,
                  platform::InternetSession* session = nullptr);

    // The last complete image (imageSize bytes); null before the first one.
    const uint8_t* image() const { return kept_.empty() ? nullptr : kept_.data(); }
    // Forgets the kept image, its validators and any partial download: the
    // next fetch transfers the image whole (after its bytes were refused).
    void drop();
    // Body bytes that came over the connection in the last fetch.
    uint64_t lastTransferBytes() const { return lastTransferBytes_; }
    // Bytes of the image kept from an interrupted download, for the next poll.
    uint32_t partialBytes() const { return partialBytes_; }

  private:
    void dropPartial();

    std::vector<uint8_t> scratch_;  // the download; its first partialBytes_ kept between polls
    std::vector<uint8_t> kept_;
    std::string keptUrl_;
    std::string etag_;  // strong ETag of the kept image, else empty
    uint32_t partialBytes_ = 0;
    std::string partialUrl_;
    std::string partialEtag_;  // strong ETag of the partial image
    uint64_t lastTransferBytes_ = 0;
};

// True for an entity tag that names exact bytes: a quoted tag without "W/".
bool IsStrongEtag(std::string_view etag);

}  // namespace tarvik
