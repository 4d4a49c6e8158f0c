#pragma once
// The checks the loaded image must pass before it may be programmed over the ROM.

namespace tarvik {

enum VerifyResult {
    Passed = 0,
    SizeError = 1,
    ReleaseDateDeclined = 2,
    ModelIdMismatch = 3,
    ChecksumError = 4,
    FSegmentMissing = 5,
};

// Checks process.newImage against process.romImage: empty image, size, release
// date (asks before an older or equal one), model ID, checksum, F-segment tag.
// Reports a failure by a box owned by the General page and a "Program Status"
// line, unless process.quietCheck is set.
VerifyResult VerifyImage();

}  // namespace tarvik
