// Cost of identifying a loaded file (locate the image, scan it, sum it) next to
// one memchr pass for an absent byte over the same bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/BiosImageInfo.h"
#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "machine/images/ImageBuilder.h"

namespace {

using tarvik::imagebuilder::BuildDemoImage;
using tarvik::imagebuilder::BuildImage;
using tarvik::imagebuilder::ImageSpec;

// The demo package: 64 KiB of program bytes, the header, the 512 KiB demo image.
const std::vector<uint8_t>& DemoPackage() {
    static const std::vector<uint8_t> bytes = [] {
        ImageSpec program;
        program.size = 0x10000;
        program.fSegment.reset();
        program.seed = 77;
        std::vector<uint8_t> out = BuildImage(program);
        const std::string header = "QUILLMAR\r\n";
        out.insert(out.end(), header.begin(), header.end());
        const std::vector<uint8_t> image = BuildDemoImage();
        out.insert(out.end(), image.begin(), image.end());
        return out;
    }();
    return bytes;
}

// A bare 16 MiB image with its F segment at the top and a few areas.
const std::vector<uint8_t>& LargeImage() {
    static const std::vector<uint8_t> bytes = [] {
        ImageSpec spec;
        spec.size = 16u << 20;
        spec.fSegment = 255;
        spec.version = "V9.9";
        spec.serial = tarvik::imagebuilder::SerialText("QN", "240101");
        spec.releaseDate = "01/01/24";
        spec.flashModules = {0x20020};
        spec.passwordAreas = {{0x3FFE0, 32, {}}};
        spec.smAnchors = {0x500000};
        spec.checksum = 0x1200;
        return BuildImage(spec);
    }();
    return bytes;
}

const std::vector<uint8_t>& Input(int which) { return which == 0 ? DemoPackage() : LargeImage(); }
const char* InputName(int which) { return which == 0 ? "demo package" : "16 MiB image"; }

void BM_LocateScanChecksum(benchmark::State& state) {
    std::vector<uint8_t> bytes = Input(static_cast<int>(state.range(0)));
    state.SetLabel(InputName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const tarvik::ImageSpan span = tarvik::LocateImage(bytes.data(), bytes.size());
        tarvik::BiosImageInfo info;
        info.data = bytes.data() + span.offset;
        info.length = static_cast<uint32_t>(span.length);
        tarvik::ScanBiosImage(info);
        tarvik::ComputeImageChecksum(info);
        benchmark::DoNotOptimize(info.checksum);
        benchmark::DoNotOptimize(info.flashModule);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The yardstick: one pass over the same bytes for a byte that does not occur.
void BM_MemchrAbsentByte(benchmark::State& state) {
    std::vector<uint8_t> bytes = Input(static_cast<int>(state.range(0)));
    state.SetLabel(InputName(static_cast<int>(state.range(0))));
    std::replace(bytes.begin(), bytes.end(), uint8_t{0xA5}, uint8_t{0xA4});
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(bytes.data(), 0xA5, bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The three parts on their own, to see where the time goes.
void BM_Part(benchmark::State& state) {
    std::vector<uint8_t> bytes = Input(static_cast<int>(state.range(0)));
    const int part = static_cast<int>(state.range(1));
    static const char* const kParts[] = {"locate", "scan", "checksum"};
    state.SetLabel(std::string(InputName(static_cast<int>(state.range(0)))) + ": " + kParts[part]);
    const tarvik::ImageSpan span = tarvik::LocateImage(bytes.data(), bytes.size());
    tarvik::BiosImageInfo info;
    info.data = bytes.data() + span.offset;
    info.length = static_cast<uint32_t>(span.length);
    for (auto _ : state) {
        if (part == 0) {
            benchmark::DoNotOptimize(tarvik::LocateImage(bytes.data(), bytes.size()));
        } else if (part == 1) {
            tarvik::ScanBiosImage(info);
            benchmark::DoNotOptimize(info.flashModule);
        } else {
            tarvik::ComputeImageChecksum(info);
            benchmark::DoNotOptimize(info.checksum);
        }
    }
}

BENCHMARK(BM_LocateScanChecksum)->Arg(0)->Arg(1);
BENCHMARK(BM_Part)->ArgsProduct({{0, 1}, {0, 1, 2}});
BENCHMARK(BM_MemchrAbsentByte)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
