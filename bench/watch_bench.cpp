// What a poll of the watch costs against a local HTTP server: the image bytes it
// transfers when the image is unchanged and when it changed, and its time next
// to the curl tool fetching the same URL in the same run; and what the check of
// an image's signature adds to a poll with an image key (the .sig download and
// the Ed25519 check over the image).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/UpdateOptions.h"
#include "image/ImageSignature.h"
#include "machine/images/ImageBuilder.h"
#include "tests/support/servers/LocalServers.h"
#include "tools/imagebuilder/ImageSigning.h"
#include "watch/DownloadImage.h"
#include "watch/PollFetch.h"
#include "watch/PolledImage.h"

namespace {

using tarvik::testing::ChildProcess;
using tarvik::testing::LocalHttpServer;

// One server for the whole run, serving the demo image and the demo ROM.
struct BenchServer {
    BenchServer() {
        image = tarvik::imagebuilder::BuildDemoImage();
        rom = tarvik::imagebuilder::BuildDemoRom();
        server.files().putFile("image.bin", image);
        server.files().putFile("rom.bin", rom);
        server.files().putFile("changing.bin", image);
        const uint8_t seed[32] = {1};
        key = *tarvik::imagebuilder::SigningKeyFromSeed(seed);
        const auto signature = tarvik::imagebuilder::SignBytes(key, image);
        server.files().putFile("image.bin.sig",
                               std::vector<uint8_t>(signature.begin(), signature.end()));
        options.imageKeyGiven = 1;
        options.imageKeyValid = 1;
        std::copy(key.publicKey.begin(), key.publicKey.end(), options.imageKey);
    }
    LocalHttpServer server;
    std::vector<uint8_t> image;
    std::vector<uint8_t> rom;
    tarvik::imagebuilder::SigningKey key;
    tarvik::UpdateOptions options;  // with the image key
};

BenchServer& Server() {
    static BenchServer bench;
    return bench;
}

uint32_t ImageSize() { return static_cast<uint32_t>(Server().image.size()); }

void ReportBytes(benchmark::State& state, uint64_t bytes) {
    state.counters["image_bytes_per_poll"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// A poll of an image that has not changed since the last one.
void BM_PollUnchanged(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    tarvik::PolledImage polled;
    const std::string url = Server().server.url("image.bin");
    if (!polled.fetch(url, ImageSize()).complete) return state.SkipWithError("first poll failed");
    uint64_t bytes = 0;
    for (auto _ : state) {
        const auto outcome = polled.fetch(url, ImageSize());
        if (!outcome.reused) return state.SkipWithError("unchanged image transferred");
        bytes += polled.lastTransferBytes();
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_PollUnchanged)->UseRealTime()->Unit(benchmark::kMillisecond);

// A poll after the image changed on the server: it is transferred once.
void BM_PollChanged(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    tarvik::PolledImage polled;
    const std::string url = Server().server.url("changing.bin");
    bool flip = false;
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Server().server.files().putFile("changing.bin", flip ? Server().image : Server().rom);
        flip = !flip;
        state.ResumeTiming();
        const auto outcome = polled.fetch(url, ImageSize());
        if (!outcome.complete || outcome.reused)
            return state.SkipWithError("image not transferred");
        bytes += polled.lastTransferBytes();
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_PollChanged)->UseRealTime()->Unit(benchmark::kMillisecond);

// A whole download of the image, as every poll does without the cache.
void BM_DownloadImage(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    const std::string url = Server().server.url("image.bin");
    std::vector<uint8_t> buffer(ImageSize());
    for (auto _ : state) {
        if (tarvik::downloadImage(url, ImageSize(), buffer.data()) != ImageSize()) {
            return state.SkipWithError("download failed");
        }
    }
    ReportBytes(state, static_cast<uint64_t>(ImageSize()) * state.iterations());
}
BENCHMARK(BM_DownloadImage)->UseRealTime()->Unit(benchmark::kMillisecond);

// The curl tool fetching the same URL, for comparison.
void BM_CurlTool(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    const std::string url = Server().server.url("image.bin");
    for (auto _ : state) {
        ChildProcess curl;
        if (!curl.start({TARVIK_BENCH_CURL, "-s", "-o", "/dev/null", "--noproxy", "*", "--max-time",
                         "60", url}) ||
            curl.join() != 0) {
            return state.SkipWithError("curl failed");
        }
    }
}
BENCHMARK(BM_CurlTool)->UseRealTime()->Unit(benchmark::kMillisecond);

// The curl tool fetching the URL many times in one run: the time of one fetch
// without the tool's start-up.
void BM_CurlToolPerFetch(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    constexpr int kFetches = 50;
    const std::string url = Server().server.url("image.bin");
    std::vector<std::string> argv = {TARVIK_BENCH_CURL, "-s", "--noproxy", "*", "--max-time", "60"};
    for (int i = 0; i < kFetches; ++i) argv.insert(argv.end(), {"-o", "/dev/null", url});
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ChildProcess curl;
        if (!curl.start(argv) || curl.join() != 0) return state.SkipWithError("curl failed");
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kFetches);
    }
}
BENCHMARK(BM_CurlToolPerFetch)->UseManualTime()->Unit(benchmark::kMillisecond);

// The Ed25519 check of one image (512 KiB) against its signature, alone.
void BM_SignatureCheck(benchmark::State& state) {
    const auto signature = tarvik::imagebuilder::SignBytes(Server().key, Server().image);
    for (auto _ : state) {
        if (!tarvik::ImageSignatureAccepted(Server().options, Server().image, signature)) {
            return state.SkipWithError("signature refused");
        }
    }
}
BENCHMARK(BM_SignatureCheck)->Unit(benchmark::kMillisecond);

// A poll with an image key, the image unchanged: the 304, the .sig download
// and the check; next to BM_PollUnchanged.
void BM_PollUnchangedSigned(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    tarvik::PolledImage polled;
    const std::string url = Server().server.url("image.bin");
    const std::atomic<bool> abort{false};
    if (!polled.fetch(url, ImageSize()).complete) return state.SkipWithError("first poll failed");
    for (auto _ : state) {
        const auto result =
            tarvik::FetchPolledImage(polled, url, ImageSize(), Server().options, abort, 50000);
        if (!result.image.reused || !result.signatureAccepted) {
            return state.SkipWithError("signed poll refused");
        }
    }
}
BENCHMARK(BM_PollUnchangedSigned)->UseRealTime()->Unit(benchmark::kMillisecond);

// A whole signed download: the image, its .sig and the check; next to
// BM_DownloadImage.
void BM_DownloadImageSigned(benchmark::State& state) {
    if (!Server().server.started()) return state.SkipWithError("no HTTP server");
    const std::string url = Server().server.url("image.bin");
    const std::atomic<bool> abort{false};
    for (auto _ : state) {
        tarvik::PolledImage polled;  // nothing kept: a full transfer each time
        const auto result =
            tarvik::FetchPolledImage(polled, url, ImageSize(), Server().options, abort, 50000);
        if (!result.image.complete || result.image.reused || !result.signatureAccepted) {
            return state.SkipWithError("signed download refused");
        }
    }
}
BENCHMARK(BM_DownloadImageSigned)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
