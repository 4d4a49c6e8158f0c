// A fleet of notebooks polling one site: N virtual notebooks (10,000 unless
// given) run the watch's schedule (watch/PollSchedule: a random first tick,
// the fixed period, back-off and Retry-After) on a virtual clock and send
// each poll as a real conditional request (the kept image's strong ETag) to
// nginx on 127.0.0.1. Polls are sent one after the other over one kept
// connection; only their number, answers and bytes count, not their speed.
//
// Timeline (virtual): all notebooks start together at 0 without an image; the
// second hour is the steady state; a new image is released at 2 h; from 4 h
// the site answers 503 with "Retry-After: 600" for ten minutes. Prints
// requests and bytes per hour, the peak second against the mean, how many
// notebooks hold the new image one and two periods after the release, and
// how the 503 window was kept.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "net/Internet.h"
#include "tests/support/servers/LocalServers.h"
#include "watch/DownloadImage.h"
#include "watch/PollSchedule.h"
#include "watch/PolledImage.h"
#include "watch/PollingPeriod.h"

#ifndef TARVIK_BENCH_NGINX
#error "fleet.cmake names nginx"
#endif

namespace {

using tarvik::testing::ChildProcess;
using tarvik::testing::ServedDirectory;

constexpr uint64_t kSecond = 1000;
constexpr uint64_t kHour = 3600 * kSecond;
constexpr uint64_t kReleaseAt = 2 * kHour;
constexpr uint64_t kBusyFrom = 4 * kHour;
constexpr uint64_t kBusyUntil = kBusyFrom + 600 * kSecond;
constexpr uint64_t kEnd = 5 * kHour;
constexpr uint32_t kImageBytes = 512 * 1024;

// nginx on two ports: the site's files with strong ETags, and the same site
// while it is busy (503, Retry-After: 600).
class NginxSite {
  public:
    bool start() {
        if (dir_.path().empty() || site_.path().empty()) return false;
        sitePort_ = tarvik::testing::UnusedLocalPort();
        busyPort_ = tarvik::testing::UnusedLocalPort();
        std::filesystem::create_directories(dir_.path() + "/tmp");
        const std::string conf = dir_.path() + "/nginx.conf";
        std::ofstream out(conf);
        out << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            << "pid " << dir_.path() << "/nginx.pid;\nerror_log " << dir_.path()
            << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
            << "  access_log off;\n  keepalive_requests 1000000;\n"
            << "  client_body_temp_path " << dir_.path() << "/tmp;\n"
            << "  proxy_temp_path " << dir_.path() << "/tmp;\n"
            << "  fastcgi_temp_path " << dir_.path() << "/tmp;\n"
            << "  uwsgi_temp_path " << dir_.path() << "/tmp;\n"
            << "  scgi_temp_path " << dir_.path() << "/tmp;\n"
            << "  server { listen 127.0.0.1:" << sitePort_ << "; root " << site_.path() << "; }\n"
            << "  server { listen 127.0.0.1:" << busyPort_
            << "; location / { add_header Retry-After 600 always; return 503; } }\n}\n";
        out.close();
        if (!nginx_.start({TARVIK_BENCH_NGINX, "-c", conf, "-p", dir_.path()})) return false;
        return tarvik::testing::WaitUntilListening(sitePort_, 10000) &&
               tarvik::testing::WaitUntilListening(busyPort_, 10000);
    }
    // Publishes an image; its modification time makes its ETag.
    void publish(const std::vector<uint8_t>& image, std::time_t modified) {
        site_.putFile("QN.bin", image);
        site_.setModifiedTime("QN.bin", modified);
    }
    std::string url(bool busy) const {
        return "http://127.0.0.1:" + std::to_string(busy ? busyPort_ : sitePort_) + "/QN.bin";
    }

  private:
    ServedDirectory dir_;   // configuration, logs, pid
    ServedDirectory site_;  // the published files
    ChildProcess nginx_;
    uint16_t sitePort_ = 0;
    uint16_t busyPort_ = 0;
};

struct Notebook {
    std::string etag;  // strong ETag of the image it holds
    uint32_t failedPolls = 0;
    uint64_t busyAnswerAt = 0;  // when the busy site last refused it (0: never)
};

struct Poll {
    uint64_t dueMs;
    uint32_t notebook;
    bool operator>(const Poll& other) const { return dueMs > other.dueMs; }
};

struct HourFigures {
    uint64_t requests = 0;
    uint64_t bodyBytes = 0;
    uint64_t notModified = 0;
    std::map<uint64_t, uint32_t> perSecond;
    uint32_t peakPerSecond() const {
        uint32_t peak = 0;
        for (const auto& [second, n] : perSecond) peak = std::max(peak, n);
        return peak;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const uint32_t notebooks = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 10000;
    if (notebooks == 0) return 2;
    NginxSite site;
    if (!site.start()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    std::vector<uint8_t> oldImage(kImageBytes, 0x11);
    std::vector<uint8_t> newImage(kImageBytes, 0x22);
    site.publish(oldImage, 1000000000);

    const uint32_t periodMs = tarvik::PollingPeriodMs(5);
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Notebook> fleet(notebooks);
    std::priority_queue<Poll, std::vector<Poll>, std::greater<Poll>> due;
    for (uint32_t i = 0; i < notebooks; ++i) {
        due.push({tarvik::FirstPollDelayMs(periodMs, unit(random)), i});
    }

    std::vector<uint8_t> buffer(kImageBytes);
    platform::InternetSession session;
    std::vector<HourFigures> hours(kEnd / kHour);
    std::string releasedEtag;
    bool released = false;
    uint64_t heldAfterOnePeriod = 0;
    uint64_t heldAfterTwoPeriods = 0;
    bool countedOne = false;
    bool countedTwo = false;
    uint64_t busyRequests = 0;
    uint64_t windowBreaches = 0;  // a notebook asking again within 600 s of its 503
    uint64_t failedRequests = 0;
    const auto countHolding = [&] {
        return static_cast<uint64_t>(std::count_if(
            fleet.begin(), fleet.end(),
            [&](const Notebook& n) { return !releasedEtag.empty() && n.etag == releasedEtag; }));
    };

    while (!due.empty() && due.top().dueMs < kEnd) {
        const Poll poll = due.top();
        due.pop();
        const uint64_t now = poll.dueMs;
        if (!released && now >= kReleaseAt) {
            site.publish(newImage, 1000003600);
            released = true;
        }
        if (released && !countedOne && now >= kReleaseAt + periodMs) {
            heldAfterOnePeriod = countHolding();
            countedOne = true;
        }
        if (released && !countedTwo && now >= kReleaseAt + 2 * periodMs) {
            heldAfterTwoPeriods = countHolding();
            countedTwo = true;
        }
        Notebook& notebook = fleet[poll.notebook];
        const bool busy = now >= kBusyFrom && now < kBusyUntil;
        const std::string url = site.url(busy);
        platform::InternetRequest request;
        request.url = url;
        request.agent = tarvik::kInternetAgent;
        request.destination = buffer.data();
        request.maxBytes = buffer.size();
        request.ifNoneMatch = notebook.etag;
        const platform::InternetResult result = platform::InternetReadUrl(session, request);

        HourFigures& hour = hours[now / kHour];
        ++hour.requests;
        hour.bodyBytes += result.bodyBytesReceived;
        ++hour.perSecond[now / kSecond];
        if (notebook.busyAnswerAt != 0 && now < notebook.busyAnswerAt + 600 * kSecond) {
            ++windowBreaches;
        }
        uint64_t next = now + periodMs;
        if (result.status == platform::InternetStatus::NotModified) {
            ++hour.notModified;
            notebook.failedPolls = 0;
        } else if (result.status == platform::InternetStatus::Delivered &&
                   result.bytesDelivered == kImageBytes) {
            notebook.etag = tarvik::IsStrongEtag(result.etag) ? result.etag : std::string();
            notebook.failedPolls = 0;
            if (released && releasedEtag.empty()) releasedEtag = notebook.etag;
        } else {
            ++failedRequests;
            if (busy) {
                ++busyRequests;
                notebook.busyAnswerAt = now;
            }
            ++notebook.failedPolls;
            next = now + tarvik::FailedPollDelayMs(periodMs, notebook.failedPolls,
                                                   result.retryAfterSeconds, unit(random));
        }
        due.push({next, poll.notebook});
    }

    std::printf("notebooks %u, period %u s, image %u bytes, nginx strong ETags\n", notebooks,
                periodMs / 1000, kImageBytes);
    const char* names[] = {"0:00-1:00, all start without an image", "1:00-2:00, steady",
                           "2:00-3:00, new image released at 2:00", "3:00-4:00, steady",
                           "4:00-5:00, 503 from 4:00 to 4:10"};
    for (size_t h = 0; h < hours.size(); ++h) {
        const HourFigures& f = hours[h];
        const double mean = static_cast<double>(f.requests) / 3600.0;
        std::printf(
            "%s: %llu requests, %llu body bytes, %llu answered 304, mean %.1f/s, "
            "peak %u/s (%.2f x mean)\n",
            names[h], static_cast<unsigned long long>(f.requests),
            static_cast<unsigned long long>(f.bodyBytes),
            static_cast<unsigned long long>(f.notModified), mean, f.peakPerSecond(),
            mean > 0 ? f.peakPerSecond() / mean : 0.0);
    }
    std::printf("holding the new image: %llu after one period, %llu after two periods\n",
                static_cast<unsigned long long>(heldAfterOnePeriod),
                static_cast<unsigned long long>(heldAfterTwoPeriods));
    std::printf("503 window: %llu refused requests, %llu asked again within Retry-After\n",
                static_cast<unsigned long long>(busyRequests),
                static_cast<unsigned long long>(windowBreaches));
    std::printf("failed requests in all: %llu\n", static_cast<unsigned long long>(failedRequests));
    return 0;
}
