#pragma once
// Builds BIOS images from fields: the F-segment tag, the identification texts,
// the area table and the tagged areas, over deterministic code-like filler, with
// a run of filler bytes that brings the 16-bit sum of the image to a chosen value.
// Depends on nothing else in the project, so tools, the simulated notebook and
// tests can all use it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::imagebuilder {

inline constexpr uint32_t kSegmentSize = 0x10000;
inline constexpr uint32_t kDemoImageSize = 0x80000;

// F-segment relative offsets of the identification fields.
inline constexpr uint32_t kFSegmentTagOffset = 0x0008;
inline constexpr uint32_t kSerialRecordPointerOffset = 0x0034;
inline constexpr uint32_t kVersionOffset = 0xE005;
inline constexpr uint32_t kReleaseDateOffset = 0xFFF5;

// Bytes of filler that the checksum adjustment needs: 257 bytes of up to 0xFF
// reach any 16-bit difference.
inline constexpr uint32_t kChecksumFillerBytes = 0x110;

// One entry of the "A!MI" area table.
struct TableEntry {
    std::string tag;  // four characters, e.g. "DMA!" or "BUA!"
    uint32_t offset = 0;
    uint32_t size = 0;
};

// An area that starts with its own tag followed by its 16-bit size ("A!PS", "A!SC").
struct TaggedArea {
    uint32_t offset = 0;
    uint16_t size = 0;
    std::vector<uint8_t> payload;  // bytes after the tag and size; the rest stays zero
};

struct ImageSpec {
    uint32_t size = kDemoImageSize;
    // Segment whose offset 8 carries "A!F0"; none: no segment carries it. The
    // fields below are placed relative to this segment (segment 0 without one).
    std::optional<uint32_t> fSegment = 7;
    std::string version;  // at F+0xE005 with its zero byte; empty: not written
    std::string serial;   // at F+serialOffset with its zero byte; empty: not written
    std::string modelId;  // two characters written over serial characters 3 and 4
    uint16_t serialRecordOffset = 0xE100;  // P, stored at F+0x34
    uint16_t serialOffset = 0xE120;        // Q, stored at F+P+1
    std::string releaseDate;               // at F+0xFFF5 with its zero byte; empty: not written
    // "A!MI" area table at this F-segment offset (a 16-byte step), with its entries.
    std::optional<uint16_t> areaTableOffset;
    std::vector<TableEntry> tableEntries;
    std::vector<uint32_t> flashModules;        // image offsets of "A!FR"
    std::vector<uint32_t> smAnchors;           // image offsets of "_SM_"
    std::vector<TaggedArea> passwordAreas;     // "A!PS"
    std::vector<TaggedArea> scAreas;           // "A!SC"
    std::vector<uint32_t> strayFSegmentTexts;  // image offsets of "A!F0" inside code
    uint32_t seed = 1;                         // of the code-like filler
    // 16-bit sum the image must have; none: the sum is left as it comes.
    std::optional<uint16_t> checksum;
    // Image offset of the checksum filler run; none: F+0xF000 when it fits, else 0.
    std::optional<uint32_t> checksumFillerOffset;
};

// Builds the image. Fields that would not fit inside the image are left out, so
// short or partial images can be built on purpose. Returns an empty vector when
// the asked checksum cannot be reached or a table entry's tag is not 4 characters.
std::vector<uint8_t> BuildImage(const ImageSpec& spec);

// The 16-bit sum of all bytes.
uint16_t ByteSum16(const uint8_t* bytes, size_t count);

// A serial text of 19 characters whose characters 3 and 4 are the model ID and
// whose characters 13 to 18 are the release date as YYMMDD.
std::string SerialText(std::string_view modelId, std::string_view yymmdd);

// The demo BIOS shipped with the program: 512 KiB, F segment 7, "V3.3" of 07/09/01,
// model "QN", checksum 0x7400, "A!FR" at 0x20020, an "A!PS" area of 32 bytes at 0x3FFE0.
ImageSpec DemoImageSpec();
std::vector<uint8_t> BuildDemoImage();

// The same notebook's older BIOS, as its flash ROM holds it: "V3.1" of 03/15/01,
// same model ID, valid checksum, its own "A!FR" module and "A!PS" password data.
ImageSpec DemoRomSpec();
std::vector<uint8_t> BuildDemoRom();

}  // namespace tarvik::imagebuilder
