/*
 * Decides whether the machine directory's notebook boots by running checks in order. It looks at
 * the flash write marker, then whether rom.bin can be read, then whether there is an F segment,
 * then whether the model ID that segment points to matches the machine config. The first failing
 * check fixes the verdict and its reason; if every check passes, the default BootState is
 * returned. BootLine turns the verdict into one status line.
 */
#include "machine/BootModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "machine/FlashWriteMarker.h"
#include "machine/MachineConfig.h"
#include "machine/RomFile.h"

namespace machine {

namespace {

// Where the BIOS finds its F segment and model ID (F-segment relative).
constexpr uint32_t kFSegmentTagOffset = 0x0008;
constexpr char kFSegmentTag[] = "A!F0";
constexpr uint32_t kSerialRecordPointer = 0x0034;
// The model ID starts this many bytes into the serial text.
constexpr uint32_t kModelIdChar = 3;

// Lower-case hex with a 0x prefix, e.g. 196608 as "0x30000".
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(value));
    return text;
}

// The offset of the last segment carrying "A!F0" at its offset 8.
std::optional<uint32_t> FindFSegment(const std::vector<uint8_t>& rom) {
    std::optional<uint32_t> found;
    // Only whole segments are scanned, and a later match overwrites an earlier one, so the tagged
    // segment at the highest offset wins.
    for (uint32_t offset = 0; offset + kSegmentSize <= rom.size(); offset += kSegmentSize) {
        if (std::equal(kFSegmentTag, kFSegmentTag + 4, rom.begin() + offset + kFSegmentTagOffset)) {
            found = offset;
        }
    }
    return found;
}

// The two model-ID characters of the serial text the F segment points to.
std::optional<std::string> ModelId(const std::vector<uint8_t>& rom, uint32_t fSegment) {
    // Reads a little-endian 16-bit value, or nothing when it would run past the ROM's end; 64-bit
    // positions keep the sums from wrapping.
    auto word = [&](uint64_t at) -> std::optional<uint32_t> {
        if (at + 2 > rom.size()) return std::nullopt;
        return uint32_t(rom[at]) | uint32_t(rom[at + 1]) << 8;
    };
    std::optional<uint32_t> record = word(uint64_t(fSegment) + kSerialRecordPointer);
    // Two hops, both relative to the F segment: the word at +0x34 gives the record, and the word
    // one byte into the record gives the serial text. E.g. with the F segment at 0x30000, 0x0100
    // at 0x30034 and 0x0200 at 0x30101, the model ID is read from 0x30203.
    std::optional<uint32_t> serial = record ? word(uint64_t(fSegment) + *record + 1) : std::nullopt;
    if (!serial) return std::nullopt;
    const uint64_t model = uint64_t(fSegment) + *serial + kModelIdChar;
    if (model + 2 > rom.size()) return std::nullopt;
    std::string text;
    // Non-printable bytes become '?', so the text is always two printable characters.
    for (uint8_t c : {rom[model], rom[model + 1]}) text += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    return text;
}

}  // namespace

BootState AssessBoot(const std::string& dir) {
    // The marker is checked first, so an interrupted write is reported even when rom.bin is also
    // unreadable.
    if (std::optional<FlashBlock> block = ReadFlashWriteMarker(dir)) {
        if (block->bootBlock) {
            return {Boots::No, "boot block write interrupted at " + Hex(block->offset)};
        }
        return {Boots::Recovery, "flash write interrupted at " + Hex(block->offset)};
    }
    std::optional<std::vector<uint8_t>> rom = ReadRomFile(dir);
    if (!rom) return {Boots::No, "no readable flash ROM"};
    std::optional<uint32_t> fSegment = FindFSegment(*rom);
    if (!fSegment) return {Boots::Recovery, "no F segment"};
    const std::string own = ReadMachineConfig(dir).modelId;
    std::optional<std::string> model = ModelId(*rom, *fSegment);
    // Exact, case-sensitive comparison; e.g. a ROM holding "XY" on a machine configured "AB" gives
    // the reason: model ID "XY", not "AB".
    if (!model || *model != own) {
        return {Boots::Recovery, "model ID " +
                                     (model ? "\"" + *model + "\"" : std::string("missing")) +
                                     ", not \"" + own + "\""};
    }
    return {};
}

std::string BootLine(const BootState& state) {
    switch (state.boots) {
        case Boots::Yes:
            return "boots: yes";
        case Boots::Recovery:
            return "boots: recovery (" + state.reason + ")";
        case Boots::No:
            // No, and any other value, falls through to the "no" line.
            break;
    }
    return "boots: no (" + state.reason + ")";
}

}  // namespace machine
