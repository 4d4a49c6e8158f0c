/*
 * Identifies a loaded image by reading it through an ImageView, so every read is bounds-checked
 * and a read outside the image gives 0 or empty text. ScanBiosImage clears the record's results,
 * finds the F segment and fills the data areas. It then reads the version, serial text, model ID
 * and release date at fixed offsets from that segment's start. HasFSegmentTag and
 * ComputeImageChecksum are separate checks that the load runs beside the scan.
 */
#include "image/ImageScan.h"

#include "image/ByteSum.h"
#include "image/DataAreas.h"
#include "image/ImageView.h"

namespace tarvik {

namespace {

constexpr uint32_t kFSegmentTag = TagWord("A!F0");
constexpr uint64_t kFSegmentTagOffset = 0x0008;
constexpr uint64_t kSerialRecordPointerOffset = 0x0034;
constexpr uint64_t kVersionOffset = 0xE005;
constexpr uint64_t kReleaseDateOffset = 0xFFF5;
constexpr uint64_t kModelIdChar = 3;
constexpr uint64_t kReleaseDateChar = 13;
constexpr int kReleaseDateDigits = 6;

// The last whole segment that carries "A!F0" at its offset 8, else 0.
uint32_t FindFSegment(const ImageView& view) {
    uint32_t found = 0;
    // Only whole segments count: with a length of 0x28000, k runs 0 and 1, and the half segment at
    // 0x20000 is never tested. A later match overwrites an earlier one, so the highest tagged
    // segment wins.
    for (uint64_t k = 0; (k + 1) * kSegmentSize <= view.length(); ++k) {
        if (view.hasTag(k * kSegmentSize + kFSegmentTagOffset, kFSegmentTag)) {
            found = static_cast<uint32_t>(k);
        }
    }
    return found;
}

bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The decimal value of up to six characters at offset: leading blanks and a sign
// are accepted, conversion stops at the first non-digit; no digit gives 0.
uint32_t DecimalAt(const ImageView& view, uint64_t offset) {
    char text[kReleaseDateDigits];
    int n = 0;
    // A zero byte or the image end stops the copy early, so n can be below six.
    while (n < kReleaseDateDigits && view.contains(offset + n, 1) && view.byteAt(offset + n)) {
        text[n] = static_cast<char>(view.byteAt(offset + n));
        ++n;
    }
    int i = 0;
    while (i < n && IsSpace(static_cast<uint8_t>(text[i]))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    // A minus sign returns the value's unsigned negation: "-1" gives 4294967295.
    return negative ? 0u - value : value;
}

// True when the six characters at offset are all digits.
bool SixDigitsAt(const ImageView& view, uint64_t offset) {
    if (!view.contains(offset, kReleaseDateDigits)) return false;
    for (int i = 0; i < kReleaseDateDigits; ++i) {
        const uint8_t c = view.byteAt(offset + i);
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

void ScanBiosImage(BiosImageInfo& image) {
    // Every result is cleared first, so nothing from a record's earlier scan survives.
    image.flashModule = nullptr;
    image.buCodeArea = {};
    image.dmiArea = {};
    image.passwordArea = {};
    image.scArea = {};
    image.fSegment = 0;

    const ImageView view(image.data, image.length);
    image.fSegment = FindFSegment(view);
    ScanDataAreas(image);

    // With no tagged segment, f is 0 and the fixed offsets are read from the image's start.
    const uint64_t f = uint64_t{image.fSegment} * kSegmentSize;
    image.version = view.byteAt(f + kVersionOffset) == 'V' ? view.textAt(f + kVersionOffset)
                                                           : std::string_view();

    uint16_t recordOffset = 0;
    uint16_t serialOffset = 0;
    image.serialNo = {};
    image.modelId[0] = image.modelId[1] = image.modelId[2] = 0;
    image.releaseDateNumber = 0;
    image.releaseDateIsDate = false;
    // Two hops: the word at F+0x34 is the offset of a record, and the word one byte into that
    // record is the offset of the serial text, both from the F segment's start. If either word
    // lies outside the image, the serial fields keep their cleared values.
    if (view.readU16(f + kSerialRecordPointerOffset, recordOffset) &&
        view.readU16(f + recordOffset + 1, serialOffset)) {
        const uint64_t serial = f + serialOffset;
        image.serialNo = view.textAt(serial);
        image.modelId[0] = static_cast<char>(view.byteAt(serial + kModelIdChar));
        // The second model character is read only behind a nonzero first, so an empty ID stays all
        // zeros; modelId[2] stays the terminator.
        image.modelId[1] =
            image.modelId[0] ? static_cast<char>(view.byteAt(serial + kModelIdChar + 1)) : 0;
        image.releaseDateNumber = DecimalAt(view, serial + kReleaseDateChar);
        // Both read the same six characters: "-00001" gives a number yet is not a date.
        image.releaseDateIsDate = SixDigitsAt(view, serial + kReleaseDateChar);
    }

    image.releaseDate = view.textAt(f + kReleaseDateOffset);
}

bool HasFSegmentTag(const BiosImageInfo& image) {
    const ImageView view(image.data, image.length);
    // Unlike FindFSegment, this also tests a last partial segment, as long as its four tag bytes
    // fit.
    for (uint64_t segment = 0; segment < view.length(); segment += kSegmentSize) {
        if (view.hasTag(segment + kFSegmentTagOffset, kFSegmentTag)) return true;
    }
    return false;
}

void ComputeImageChecksum(BiosImageInfo& image) {
    // ByteSum's result is cut to its low 16 bits; a record without data gets 0.
    image.checksum = static_cast<uint16_t>(image.data ? ByteSum(image.data, image.length) : 0);
}

}  // namespace tarvik
