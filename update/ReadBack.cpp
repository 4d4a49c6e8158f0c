#include "update/ReadBack.h"

#include <algorithm>
#include <vector>

#include "core/UpdateOptions.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"

namespace tarvik {

namespace {

// The channel's failure boxes name the read as the ROM data read does.
constexpr char kReadCaption[] = "GetROMData";

}  // namespace

std::optional<uint32_t> FirstReadBackDifference(const uint8_t* now, const uint8_t* expected,
                                                const uint8_t* old, uint32_t size,
                                                uint32_t keptBootBlock) {
    const uint32_t kept = old ? std::min(keptBootBlock, size) : 0;
    for (uint32_t i = 0; i < size; ++i) {
        const uint8_t asked = i < size - kept ? expected[i] : old[i];
        if (now[i] != asked) return i;
    }
    return std::nullopt;
}

ReadBackResult JudgeReadBack(const uint8_t* now, const ProgramSnapshot& programmed,
                             const uint8_t* oldRom) {
    const BiosImageInfo& image = programmed.newImage;
    const uint32_t size = programmed.romImage.length;
    // An image of another size was never handed to the BIOS; the ROM can only
    // be the old one or not.
    const bool imageFits = image.data && image.length == size;
    std::optional<uint32_t> difference;
    if (imageFits) {
        const uint32_t kept =
            (programmed.areaMask & kKeepBootBlock) ? programmed.romImage.bootBlockSize : 0;
        difference = FirstReadBackDifference(now, image.data, oldRom, size, kept);
        if (!difference) return {RomReadBack::AsProgrammed, 0};
    }
    if (oldRom) {
        const uint8_t* changed = std::mismatch(now, now + size, oldRom).first;
        if (changed == now + size) return {RomReadBack::AsBefore, 0};
        if (!difference) difference = static_cast<uint32_t>(changed - now);
    }
    return {RomReadBack::Changed, difference.value_or(0)};
}

ReadBackResult ReadBackProgrammedRom(const ProgramSnapshot& programmed, const uint8_t* oldRom) {
    const uint32_t size = programmed.romImage.length;
    std::vector<uint8_t> now(size);
    // The read-back leaves the ROM's record alone: where the driver mapped the
    // ROM this time is of no further use.
    uint32_t mappedAddress = 0;
    if (!CurrentFlashRoute().copyPhysical(programmed.romImage.romPhysAddress, size, now.data(),
                                          mappedAddress, kReadCaption)) {
        return {};
    }
    return JudgeReadBack(now.data(), programmed, oldRom);
}

}  // namespace tarvik
