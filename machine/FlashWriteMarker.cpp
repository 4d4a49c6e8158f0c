/*
 * Keeps the flash write in progress as one short text line in the state directory.
 * WriteFlashWriteMarker formats the block and replaces the file atomically, ReadFlashWriteMarker
 * parses it back, and ClearFlashWriteMarker deletes it. Whether the file exists, not what it
 * holds, decides whether a write is in progress.
 */
#include "machine/FlashWriteMarker.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/Files.h"
#include "machine/MachineDirectory.h"

namespace machine {

namespace {
constexpr size_t kMarkerBytes = 128;
}  // namespace

std::string FlashWriteMarkerPath(const std::string& dir) { return StateDir(dir) + "/flash-write"; }

bool WriteFlashWriteMarker(const std::string& dir, const FlashBlock& block) {
    char text[kMarkerBytes];
    int length = std::snprintf(text, sizeof text, "block=%u offset=0x%x size=0x%x boot=%d\n",
                               unsigned(block.index), unsigned(block.offset), unsigned(block.size),
                               block.bootBlock ? 1 : 0);
    // A negative result, or one that filled the 128-byte buffer, means the line was cut, so
    // nothing is written rather than a truncated marker.
    if (length <= 0 || size_t(length) >= sizeof text) return false;
    return base::WriteFileAtomically(FlashWriteMarkerPath(dir),
                                     reinterpret_cast<const uint8_t*>(text), size_t(length));
}

std::optional<FlashBlock> ReadFlashWriteMarker(const std::string& dir) {
    std::error_code error;
    if (!std::filesystem::exists(FlashWriteMarkerPath(dir), error)) return std::nullopt;
    std::vector<uint8_t> bytes;
    FlashBlock block;
    if (!base::ReadFilePrefix(FlashWriteMarkerPath(dir), kMarkerBytes - 1, bytes)) {
        return block;
    }
    std::string text(bytes.begin(), bytes.end());
    unsigned index = 0, offset = 0, size = 0;
    int boot = 0;
    // A marker that is present but not in this form keeps the zero block: block 0 at offset 0,
    // outside the boot block.
    if (std::sscanf(text.c_str(), "block=%u offset=0x%x size=0x%x boot=%d", &index, &offset, &size,
                    &boot) == 4) {
        block = FlashBlock{index, offset, size, boot != 0};
    }
    return block;
}

bool ClearFlashWriteMarker(const std::string& dir) {
    std::error_code error;
    std::filesystem::remove(FlashWriteMarkerPath(dir), error);
    return !std::filesystem::exists(FlashWriteMarkerPath(dir), error);
}

}  // namespace machine
