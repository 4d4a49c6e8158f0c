#pragma once
// The record of one BIOS image: its identification fields, its data areas and,
// for the ROM's record, what the driver reported about the flash ROM.

#include <cstdint>
#include <string_view>

namespace tarvik {

// One marked region of an image; location null means absent (size 0).
struct DataArea {
    uint8_t* location = nullptr;
    uint32_t size = 0;

    bool present() const { return location != nullptr; }
};

struct BiosImageInfo {
    uint32_t romPhysAddress = 0;  // ROM only
    uint32_t length = 0;          // image bytes; romSize in the ROM's record
    uint32_t romFlags = 0;        // ROM only
    uint8_t* data = nullptr;      // not owned: points into imageBuffer or romCopy
    // Texts read in place; a view never reaches past the image and ends before
    // its zero byte. Empty when the text lies outside the image.
    std::string_view version;
    std::string_view serialNo;
    char modelId[3] = {0, 0, 0};
    uint16_t checksum = 0;
    uint32_t fSegment = 0;
    uint32_t romMappedAddress = 0;   // ROM only
    uint8_t* flashModule = nullptr;  // the "A!FR" module, or none
    DataArea buCodeArea;
    DataArea dmiArea;
    DataArea passwordArea;
    DataArea scArea;
    uint8_t flashWorkArea[68] = {};  // ROM only, opaque
    std::string_view releaseDate;
    char flashRomType[27] = {};  // ROM only, NUL-terminated part name
    uint32_t fSegmentBase = 0;   // ROM only
    // ROM only: the top bytes the BIOS leaves as they are when asked to keep
    // its boot block, as its flash report gives them (0: none reported).
    uint32_t bootBlockSize = 0;
    uint32_t releaseDateNumber = 0;
    bool releaseDateIsDate = false;  // the six release-date characters are digits
};

}  // namespace tarvik
