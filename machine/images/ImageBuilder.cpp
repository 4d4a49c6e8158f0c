/*
 * Builds a synthetic flash image from an ImageSpec. It fills the buffer with code-like
 * pseudo-random bytes, then stamps the F-segment fields, the tagged areas and the loose tags
 * through a bounds-checked writer. Last, it sets a filler run so the 16-bit byte sum hits the
 * target. Out-of-range writes are dropped, but a malformed area table or an unreachable checksum
 * yields an empty image.
 */
#include "machine/images/ImageBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvik::imagebuilder {

namespace {

// Every tag a scan looks for at 16-byte steps; the filler must not form one by chance.
constexpr std::array<const char*, 8> kScannedTags = {"A!F0", "A!MI", "DMA!", "BUA!",
                                                     "A!FR", "_SM_", "A!PS", "A!SC"};

// Writes little-endian values and text into the image; any write outside the buffer is skipped and
// reports false.
class ImageWriter {
  public:
    explicit ImageWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    bool fits(uint64_t offset, uint64_t count) const { return offset + count <= bytes_.size(); }

    bool put(uint64_t offset, const void* data, size_t count) {
        if (!fits(offset, count)) return false;
        std::memcpy(bytes_.data() + offset, data, count);
        return true;
    }
    bool putText(uint64_t offset, std::string_view text) {
        // Needs room for the terminating zero as well as the text.
        if (!fits(offset, text.size() + 1)) return false;
        put(offset, text.data(), text.size());
        bytes_[offset + text.size()] = 0;
        return true;
    }
    bool putTag(uint64_t offset, std::string_view tag) { return put(offset, tag.data(), 4); }
    bool putU16(uint64_t offset, uint16_t value) {
        const uint8_t le[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        return put(offset, le, 2);
    }
    bool putU32(uint64_t offset, uint32_t value) {
        uint8_t le[4];
        for (int i = 0; i < 4; ++i) le[i] = static_cast<uint8_t>(value >> (8 * i));
        return put(offset, le, 4);
    }
    void zero(uint64_t offset, uint64_t count) {
        if (offset >= bytes_.size()) return;
        uint64_t end = std::min<uint64_t>(offset + count, bytes_.size());
        std::fill(bytes_.begin() + offset, bytes_.begin() + end, 0);
    }

  private:
    std::vector<uint8_t>& bytes_;
};

// Code-like filler: xorshift bytes with occasional runs of 0x00 and 0xFF, as
// padding between routines looks.
void FillCodeLike(std::vector<uint8_t>& bytes, uint32_t seed) {
    // A zero state would stay zero under xorshift, so it is replaced by a fixed nonzero one.
    uint32_t state = seed ? seed : 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    size_t i = 0;
    while (i < bytes.size()) {
        uint32_t r = next();
        // About one draw in 256 starts a run of 16 to 79 bytes, all 0xFF or all 0x00 as bit 16
        // decides, cut at the buffer's end.
        if ((r & 0xFF) == 0x5A) {
            size_t run = std::min<size_t>(16 + ((r >> 8) & 0x3F), bytes.size() - i);
            std::fill_n(bytes.begin() + i, run, (r >> 16) & 1 ? 0xFF : 0x00);
            i += run;
            continue;
        }
        for (int k = 0; k < 4 && i < bytes.size(); ++k, ++i) {
            bytes[i] = static_cast<uint8_t>(r >> (8 * k));
        }
    }
    // At each 16-byte step, a chance match of a scanned tag gets the top bit of its first byte
    // flipped, so only tags written later are found.
    for (size_t p = 0; p + 4 <= bytes.size(); p += 16) {
        for (const char* tag : kScannedTags) {
            if (std::memcmp(bytes.data() + p, tag, 4) == 0) bytes[p] ^= 0x80;
        }
    }
}

void PutTaggedArea(ImageWriter& out, const TaggedArea& area, std::string_view tag) {
    // The layout is the tag, a 16-bit size that counts the 6 header bytes, then the payload
    // zero-padded to that size; nothing is written when the tag does not fit.
    if (!out.putTag(area.offset, tag)) return;
    out.putU16(uint64_t{area.offset} + 4, area.size);
    if (area.size > 6) out.zero(uint64_t{area.offset} + 6, area.size - 6u);
    size_t room = area.size > 6 ? area.size - 6u : 0;
    // The payload is cut to the room left, so a size of 8 keeps at most 2 bytes.
    size_t n = std::min(room, area.payload.size());
    if (n && out.fits(uint64_t{area.offset} + 6, n)) {
        out.put(uint64_t{area.offset} + 6, area.payload.data(), n);
    }
}

bool PutAreaTable(ImageWriter& out, uint64_t tableAt, const std::vector<TableEntry>& entries) {
    for (const TableEntry& e : entries) {
        // A tag of the wrong length fails the whole image, while a table that does not fit is
        // skipped and the build goes on.
        if (e.tag.size() != 4) return false;
    }
    if (!out.putTag(tableAt, "A!MI")) return true;
    out.zero(tableAt + 4, 3);
    // The length field counts entry bytes: three entries give 36, written at +9, +21 and +33.
    out.putU16(tableAt + 7, static_cast<uint16_t>(entries.size() * 12));
    uint64_t at = tableAt + 9;
    for (const TableEntry& e : entries) {
        out.putTag(at, e.tag);
        out.putU32(at + 4, e.offset);
        out.putU32(at + 8, e.size);
        at += 12;
    }
    return true;
}

// Sets the filler run so that the image's 16-bit sum becomes target.
bool AdjustChecksum(std::vector<uint8_t>& bytes, uint32_t fillerAt, uint16_t target) {
    if (fillerAt > bytes.size()) return false;
    size_t fillerEnd = std::min<size_t>(size_t{fillerAt} + kChecksumFillerBytes, bytes.size());
    std::fill(bytes.begin() + fillerAt, bytes.begin() + fillerEnd, 0);
    // The deficit is taken modulo 65536 and spread over the zeroed filler at up to 0xFF a byte; a
    // sum of 0x73F0 aiming at 0x7400 puts 0x10 in the first byte.
    uint32_t missing = static_cast<uint16_t>(target - ByteSum16(bytes.data(), bytes.size()));
    for (size_t i = fillerAt; i < fillerEnd && missing; ++i) {
        uint8_t b = static_cast<uint8_t>(std::min<uint32_t>(missing, 0xFF));
        bytes[i] = b;
        missing -= b;
    }
    // Fails when the filler is too short to carry the whole deficit.
    return missing == 0;
}

}  // namespace

uint16_t ByteSum16(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint16_t>(sum);
}

// Model and date are cut or padded with '0', so ("Q", "0107") gives NB4Q0-00427-A010700.
std::string SerialText(std::string_view modelId, std::string_view yymmdd) {
    std::string model(modelId.substr(0, 2));
    model.resize(2, '0');
    std::string date(yymmdd.substr(0, 6));
    date.resize(6, '0');
    return "NB4" + model + "-00427-A" + date;
}

std::vector<uint8_t> BuildImage(const ImageSpec& spec) {
    std::vector<uint8_t> bytes(spec.size);
    FillCodeLike(bytes, spec.seed);
    ImageWriter out(bytes);

    // Without an F segment, f is 0 and the text fields are placed from the image's start.
    const uint64_t f = uint64_t{spec.fSegment.value_or(0)} * kSegmentSize;
    if (spec.fSegment) out.putTag(f + kFSegmentTagOffset, "A!F0");

    if (!spec.version.empty()) out.putText(f + kVersionOffset, spec.version);
    if (!spec.serial.empty() || !spec.modelId.empty()) {
        std::string serial = spec.serial;
        if (!spec.modelId.empty()) {
            if (serial.size() < 5) serial.resize(5, '0');
            // A modelId overwrites characters 3 and 4, where SerialText puts the model.
            serial.replace(3, 2, spec.modelId.substr(0, 2));
        }
        out.putU16(f + kSerialRecordPointerOffset, spec.serialRecordOffset);
        out.putU16(f + spec.serialRecordOffset + 1, spec.serialOffset);
        out.putText(f + spec.serialOffset, serial);
    }
    if (!spec.releaseDate.empty()) out.putText(f + kReleaseDateOffset, spec.releaseDate);

    if (spec.areaTableOffset && !PutAreaTable(out, f + *spec.areaTableOffset, spec.tableEntries)) {
        return {};
    }
    for (const TaggedArea& a : spec.passwordAreas) PutTaggedArea(out, a, "A!PS");
    for (const TaggedArea& a : spec.scAreas) PutTaggedArea(out, a, "A!SC");
    for (uint32_t at : spec.flashModules) out.putTag(at, "A!FR");
    for (uint32_t at : spec.smAnchors) out.putTag(at, "_SM_");
    for (uint32_t at : spec.strayFSegmentTexts) out.putTag(at, "A!F0");

    // The checksum comes last so that it covers every byte written above. Without a filler offset,
    // the filler goes at f + 0xF000 when that fits, and at offset 0 otherwise.
    if (spec.checksum) {
        uint32_t fillerAt = 0;
        if (spec.checksumFillerOffset) {
            fillerAt = *spec.checksumFillerOffset;
        } else if (out.fits(f + 0xF000, kChecksumFillerBytes)) {
            fillerAt = static_cast<uint32_t>(f + 0xF000);
        }
        if (!AdjustChecksum(bytes, fillerAt, *spec.checksum)) return {};
    }
    return bytes;
}

}  // namespace tarvik::imagebuilder
