#include "image/DataAreas.h"

#include <algorithm>
#include <cstring>

#include "core/ProcessState.h"
#include "core/UpdateOptions.h"
#include "image/ImageScan.h"
#include "image/ImageView.h"
#include "image/TagSteps.h"

namespace tarvik {

namespace {

constexpr uint32_t kAreaTableTag = TagWord("A!MI");
constexpr uint32_t kDmiEntryTag = TagWord("DMA!");
constexpr uint32_t kBuCodeEntryTag = TagWord("BUA!");
constexpr uint32_t kFlashModuleTag = TagWord("A!FR");
constexpr uint32_t kSmbiosAnchorTag = TagWord("_SM_");
constexpr uint32_t kPasswordTag = TagWord("A!PS");
constexpr uint32_t kScTag = TagWord("A!SC");

constexpr uint64_t kTableLengthOffset = 7;
constexpr uint64_t kTableEntriesOffset = 9;
constexpr uint64_t kEntrySize = 12;
constexpr uint32_t kSmbiosAreaSize = 2048;

// The area at offset with size when it lies inside the image, else absent.
DataArea AreaAt(BiosImageInfo& image, const ImageView& view, uint64_t offset, uint64_t size) {
    if (!view.contains(offset, size)) return {};
    return {image.data + offset, static_cast<uint32_t>(size)};
}

// Records an area found by a scan: the last one found wins.
void NoteArea(DataArea& field, DataArea found, uint32_t foundBit) {
    field = found;
    if (found.present()) process.statusWord |= foundBit;
}

// The "A!MI" table at the first 16-byte step of the F segment that carries it.
// Returns false when there is none. A table found counts even when its length
// runs past the image: the entries that fit inside the image are read.
bool ReadAreaTable(BiosImageInfo& image, const ImageView& view) {
    const uint64_t f = uint64_t{image.fSegment} * kSegmentSize;
    const uint64_t end = std::min(f + kSegmentSize, view.length());
    constexpr uint32_t kTableTags[4] = {kAreaTableTag, kAreaTableTag, kAreaTableTag, kAreaTableTag};
    uint64_t table = 0;
    bool found = false;
    for (uint64_t block = f; block < end && !found; block += kTagBlock) {
        block = SkipUntaggedBlocks(image.data, block, end, kTableTags);
        for (uint64_t at = block; at < block + kTagBlock && view.contains(at, 4) && at < end;
             at += kTagStep) {
            if (view.wordAt(at) == kAreaTableTag) {
                table = at;
                found = true;
                break;
            }
        }
    }
    if (!found) return false;
    uint16_t tableLength = 0;
    if (!view.readU16(table + kTableLengthOffset, tableLength)) return true;
    for (uint64_t e = 0; e < tableLength; e += kEntrySize) {
        const uint64_t entry = table + kTableEntriesOffset + e;
        uint32_t areaOffset = 0;
        uint32_t areaSize = 0;
        if (!view.readU32(entry + 4, areaOffset) || !view.readU32(entry + 8, areaSize)) break;
        const uint32_t tag = view.wordAt(entry);
        if (tag == kDmiEntryTag) {
            NoteArea(image.dmiArea, AreaAt(image, view, areaOffset, areaSize), kFoundDmi);
        } else if (tag == kBuCodeEntryTag) {
            NoteArea(image.buCodeArea, AreaAt(image, view, areaOffset, areaSize), kFoundBuCode);
        }
    }
    return true;
}

// An area that starts with its tag followed by its own 16-bit size.
DataArea SizedAreaAt(BiosImageInfo& image, const ImageView& view, uint64_t offset) {
    uint16_t size = 0;
    if (!view.readU16(offset + 4, size)) return {};
    return AreaAt(image, view, offset, size);
}

// One pass over the whole image at 16-byte steps; each field ends with the last match.
void ScanTaggedAreas(BiosImageInfo& image, const ImageView& view, bool haveTable) {
    constexpr uint32_t kPassTags[4] = {kFlashModuleTag, kSmbiosAnchorTag, kPasswordTag, kScTag};
    const uint64_t length = view.length();
    for (uint64_t block = 0; block < length; block += kTagBlock) {
        block = SkipUntaggedBlocks(image.data, block, length, kPassTags);
        for (uint64_t p = block; p < block + kTagBlock && view.contains(p, 4); p += kTagStep) {
            const uint32_t word = view.wordAt(p);
            if (word == kFlashModuleTag) {
                image.flashModule = image.data + p;
            } else if (word == kSmbiosAnchorTag && !haveTable) {
                NoteArea(image.dmiArea, AreaAt(image, view, p, kSmbiosAreaSize), kFoundDmi);
            } else if (word == kPasswordTag) {
                NoteArea(image.passwordArea, SizedAreaAt(image, view, p), kFoundPassword);
            } else if (word == kScTag) {
                NoteArea(image.scArea, SizedAreaAt(image, view, p), kFoundSc);
            }
        }
    }
}

// True when the whole area lies inside the record's image.
bool InsideImage(const BiosImageInfo& image, const DataArea& area) {
    if (!area.present() || !image.data) return false;
    const auto start = reinterpret_cast<uintptr_t>(image.data);
    const auto at = reinterpret_cast<uintptr_t>(area.location);
    return at >= start && ImageView(image.data, image.length).contains(at - start, area.size);
}

// The first four bytes compared as text: equal up to the first zero byte. Only
// bytes inside the areas take part.
bool SameLeadingText(const DataArea& a, const DataArea& b) {
    const uint32_t n = std::min<uint32_t>(4, a.size);
    for (uint32_t i = 0; i < n; ++i) {
        if (a.location[i] != b.location[i]) return false;
        if (a.location[i] == 0) return true;
    }
    return true;
}

struct KeepStep {
    uint32_t optionBit;
    uint32_t foundBit;
    DataArea BiosImageInfo::*area;
};

constexpr KeepStep kKeepSteps[] = {
    {kKeepDmi, kFoundDmi, &BiosImageInfo::dmiArea},
    {kKeepPassword, kFoundPassword, &BiosImageInfo::passwordArea},
    {kKeepPassword, kFoundSc, &BiosImageInfo::scArea},
    {kKeepBuCode, kFoundBuCode, &BiosImageInfo::buCodeArea},
};

}  // namespace

void ScanDataAreas(BiosImageInfo& image) {
    const ImageView view(image.data, image.length);
    const bool haveTable = ReadAreaTable(image, view);
    ScanTaggedAreas(image, view, haveTable);
}

uint32_t KeepDataAreas(BiosImageInfo& newImage, const BiosImageInfo& romImage) {
    uint32_t kept = 0;
    for (const KeepStep& step : kKeepSteps) {
        const DataArea& target = newImage.*step.area;
        const DataArea& source = romImage.*step.area;
        if (!(process.areaMask & step.optionBit) || !(process.statusWord & step.foundBit) ||
            !InsideImage(newImage, target) || !InsideImage(romImage, source) ||
            target.size != source.size || !SameLeadingText(target, source)) {
            continue;
        }
        std::memmove(target.location, source.location, source.size);
        kept |= step.optionBit;
    }
    return kept;
}

}  // namespace tarvik
