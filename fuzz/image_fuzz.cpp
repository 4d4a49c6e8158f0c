// Arbitrary bytes as a BIOS image: locate, scan, checksum, quiet verification
// against the demo ROM, and keeping in both directions. Every field read must
// stay inside the bytes given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/ProcessState.h"
#include "core/UpdateOptions.h"
#include "image/DataAreas.h"
#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "image/VerifyImage.h"
#include "machine/images/ImageBuilder.h"

namespace {

using tarvik::BiosImageInfo;

// Holds an image and its scanned record. info.data points into bytes, so scan must run after bytes
// sit in their final vector, and bytes must not grow after that.
struct Scanned {
    std::vector<uint8_t> bytes;
    BiosImageInfo info;
    void scan() {
        // Each scan starts from an empty record, so no field from an earlier scan survives.
        info = BiosImageInfo{};
        info.data = bytes.data();
        info.length = static_cast<uint32_t>(bytes.size());
        tarvik::ScanBiosImage(info);
        tarvik::ComputeImageChecksum(info);
    }
};

void RequireInside(const BiosImageInfo& info, const uint8_t* begin, size_t size) {
    const uint8_t* end = begin + size;
    // An empty span passes wherever it points; any other span must start between begin and end and
    // fit in the bytes left.
    auto inside = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return n == 0 || (b >= begin && b <= end && n <= static_cast<size_t>(end - b));
    };
    if (!inside(info.version.data(), info.version.size()) ||
        !inside(info.serialNo.data(), info.serialNo.size()) ||
        !inside(info.releaseDate.data(), info.releaseDate.size())) {
        __builtin_trap();
    }
    for (const tarvik::DataArea* a :
         {&info.dmiArea, &info.buCodeArea, &info.passwordArea, &info.scArea}) {
        if (a->present() && !inside(a->location, a->size)) __builtin_trap();
    }
    // flashModule points at a four-byte tag, so four bytes must fit.
    if (info.flashModule && !inside(info.flashModule, 4)) __builtin_trap();
}

// A small image with every kind of area, kept into from the fuzzed bytes.
const std::vector<uint8_t>& SmallImage() {
    // Built once per process. Every area offset lies inside the 0x10000 bytes, and the table
    // entries carry the DMI and BU code tags that the area table reader looks for.
    static const std::vector<uint8_t> bytes = [] {
        tarvik::imagebuilder::ImageSpec spec;
        spec.size = 0x10000;
        spec.fSegment = 0;
        spec.version = "V1.0";
        spec.serial = tarvik::imagebuilder::SerialText("QN", "010101");
        spec.releaseDate = "01/01/01";
        spec.areaTableOffset = 0x100;
        spec.tableEntries = {{"DMA!", 0x2000, 0x800}, {"BUA!", 0x3000, 0x100}};
        spec.passwordAreas = {{0x4000, 32, {}}};
        spec.scAreas = {{0x4100, 48, {}}};
        spec.flashModules = {0x5000};
        return tarvik::imagebuilder::BuildImage(spec);
    }();
    return bytes;
}

// "OVER" followed by records (offset: 3 bytes little-endian, length: 1 byte,
// that many bytes) lays the bytes over the demo image, so that a whole valid
// image of the real size is changed in a few places.
constexpr std::string_view kOverlayMagic = "OVER";

std::vector<uint8_t> InputImage(const uint8_t* data, size_t size) {
    if (size < kOverlayMagic.size() || std::string_view(reinterpret_cast<const char*>(data),
                                                        kOverlayMagic.size()) != kOverlayMagic) {
        // Without the magic, the input bytes are the image as they stand.
        return std::vector<uint8_t>(data, data + size);
    }
    static const std::vector<uint8_t> demo = tarvik::imagebuilder::BuildDemoImage();
    std::vector<uint8_t> image = demo;
    size_t at = kOverlayMagic.size();
    while (at + 4 <= size) {
        // After "OVER", the record 10 00 00 02 AA BB writes AA BB at offset 0x10 and moves at on
        // by 6.
        const size_t offset = data[at] | data[at + 1] << 8 | data[at + 2] << 16;
        // A length past the input's end is cut to the bytes left; the loop below drops bytes that
        // would land past the demo image's end.
        const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
        at += 4;
        for (size_t i = 0; i < length && offset + i < image.size(); ++i) {
            image[offset + i] = data[at + i];
        }
        at += length;
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The demo ROM is built and scanned once; it is the ROM side of verification and of the first
    // keep.
    static Scanned rom = [] {
        Scanned r{tarvik::imagebuilder::BuildDemoRom(), {}};
        r.scan();
        return r;
    }();
    // Reset on every input, because scanning ORs found bits into statusWord and those bits would
    // otherwise carry over from earlier inputs.
    tarvik::process.statusWord = 0x0F;
    // Turns on all three keep options and all four verify checks, so every branch that depends on
    // them runs.
    tarvik::process.areaMask = tarvik::kKeepDmi | tarvik::kKeepBuCode | tarvik::kKeepPassword |
                               tarvik::kVerifySize | tarvik::kVerifyModelId |
                               tarvik::kVerifyChecksum | tarvik::kVerifyReleaseDate;

    Scanned input{InputImage(data, size), {}};
    const size_t length = input.bytes.size();
    const tarvik::ImageSpan span = tarvik::LocateImage(input.bytes.data(), length);
    // Whatever the bytes, the span must start inside them and run exactly to their end.
    if (span.offset > length || span.length != length - span.offset) __builtin_trap();
    input.scan();
    RequireInside(input.info, input.bytes.data(), input.bytes.size());

    // VerifyImage is given only a reporter; the records it checks are set in the process state
    // just before it runs.
    tarvik::process.newImage = input.info;
    tarvik::process.romImage = rom.info;
    tarvik::QuietVerifyReporter quiet;
    tarvik::VerifyImage(quiet);
    // Copies ROM areas into the fuzzed bytes, which input.info points into.
    tarvik::KeepDataAreas(input.info, rom.info);

    // A copy of the shared small image, so the second keep never writes into the static bytes.
    // This keep runs the other way, from the fuzzed record into well-formed areas.
    Scanned small{SmallImage(), {}};
    small.scan();
    tarvik::KeepDataAreas(small.info, input.info);
    return 0;
}
