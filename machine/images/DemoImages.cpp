/*
 * Describes two demo images that share a size, F segment 7, a flash-module tag and a stray
 * F-segment tag. They differ in version, serial, release date, password contents, filler seed and
 * checksum target, and each is built through BuildImage.
 */
#include "machine/images/ImageBuilder.h"

namespace tarvik::imagebuilder {

namespace {

constexpr uint32_t kDemoFlashModule = 0x20020;
constexpr uint32_t kDemoPasswordArea = 0x3FFE0;
constexpr uint16_t kDemoPasswordAreaSize = 32;
// "A!F0" inside the F segment's code, away from offset 8.
constexpr uint32_t kDemoStrayFSegmentText = 0x74567;

ImageSpec DemoSpecCommon() {
    ImageSpec spec;
    spec.size = kDemoImageSize;
    // Segment 7 places the F segment's fields from image offset 0x70000.
    spec.fSegment = 7;
    spec.flashModules = {kDemoFlashModule};
    spec.strayFSegmentTexts = {kDemoStrayFSegmentText};
    return spec;
}

}  // namespace

ImageSpec DemoImageSpec() {
    ImageSpec spec = DemoSpecCommon();
    spec.version = "V3.3";
    spec.serial = SerialText("QN", "010709");
    spec.releaseDate = "07/09/01";
    // An empty payload leaves the 26 bytes after the area's 6-byte header all zero.
    spec.passwordAreas = {{kDemoPasswordArea, kDemoPasswordAreaSize, {}}};
    spec.seed = 0x07090133;
    spec.checksum = 0x7400;
    return spec;
}

std::vector<uint8_t> BuildDemoImage() { return BuildImage(DemoImageSpec()); }

// Its password area carries ten bytes, which fit in the 26 after the header; the rest stay zero.
ImageSpec DemoRomSpec() {
    ImageSpec spec = DemoSpecCommon();
    spec.version = "V3.1";
    spec.serial = SerialText("QN", "010315");
    spec.releaseDate = "03/15/01";
    // The password data this notebook's owner set: kept across an update when asked.
    spec.passwordAreas = {{kDemoPasswordArea,
                           kDemoPasswordAreaSize,
                           {0x01, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x00, 0x5C, 0xA3}}};
    spec.seed = 0x03150131;
    spec.checksum = 0x3100;
    return spec;
}

std::vector<uint8_t> BuildDemoRom() { return BuildImage(DemoRomSpec()); }

}  // namespace tarvik::imagebuilder
