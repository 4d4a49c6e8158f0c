// What a poll of the watch costs against a local HTTP server: the image bytes it
// transfers when the image is unchanged and when it changed, and its time next
// to the curl tool fetching the same URL in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/servers/LocalServers.h"
#include "machine/images/ImageBuilder.h"
#include "watch/DownloadImage.h"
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
    }
    LocalHttpServer server;
    std::vector<uint8_t> image;
    std::vector<uint8_t> rom;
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
                         "60", url},
                        false) ||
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
        if (!curl.start(argv, false) || curl.join() != 0) return state.SkipWithError("curl failed");
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kFetches);
    }
}
BENCHMARK(BM_CurlToolPerFetch)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
