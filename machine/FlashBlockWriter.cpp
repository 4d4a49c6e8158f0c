/*
 * Programs rom.bin in place the way a flash part is programmed, following the block plan from
 * PlanFlashBlocks. For each block the write marker is recorded first, then the block is erased and
 * written. StepPacer spreads the configured programming time evenly over these steps. Faults from
 * the machine config can end the process after an erase, stop with an error after an erase, or
 * leave one changed segment untouched. The marker is cleared only after every block is written.
 */
#include "machine/FlashBlockWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "base/BootCount.h"
#include "base/Clock.h"
#include "base/FileRecords.h"
#include "machine/MachineDirectory.h"
#include "machine/RomFile.h"

namespace machine {

namespace {

constexpr uint8_t kErased = 0xFF;
// Caps program_seconds at one hour before it is turned into milliseconds.
constexpr uint32_t kMaxProgramSeconds = 3600;

// Spreads the programming time over the steps (an erase and a write for each
// block) so that together they take exactly totalMs.
class StepPacer {
  public:
    StepPacer(uint64_t totalMs, uint64_t steps) : totalMs_(totalMs), steps_(steps) {}
    void step() {
        if (steps_ == 0) return;
        // Targets are cumulative, so rounding does not pile up: 1000 ms over 3 steps sleeps 333,
        // 333 and 334 ms.
        const uint64_t next = totalMs_ * (done_ + 1) / steps_;
        const uint64_t now = totalMs_ * done_ / steps_;
        ++done_;
        // The difference never exceeds totalMs, which the cap in WriteFlashInBlocks keeps within
        // uint32_t.
        if (next > now) base::CurrentClock().sleepMs(uint32_t(next - now));
    }

  private:
    uint64_t totalMs_;
    uint64_t steps_;
    uint64_t done_ = 0;
};

bool WriteAt(std::fstream& rom, uint32_t offset, const uint8_t* bytes, uint32_t size) {
    rom.seekp(offset);
    rom.write(reinterpret_cast<const char*>(bytes), size);
    // Flushing after each write puts the bytes in the file before the next step, because
    // LosePower's _exit runs no destructors and would drop buffered data.
    rom.flush();
    return bool(rom);
}

// The power fails: what the hardware did so far stays, the process ends with
// the status of a ROM that may have changed.
[[noreturn]] void LosePower(const std::string& dir, const FlashBlock& block) {
    // The boot is counted before the exit because no code runs after _exit; the write marker is
    // left in place, so AssessBoot later sees the torn write.
    char line[128];
    std::snprintf(line, sizeof line, "power_loss block=%u offset=0x%x time=%s\n",
                  unsigned(block.index), unsigned(block.offset), base::UtcTimeText().c_str());
    base::AppendLineToFile(RestartLogPath(dir), line);
    base::CountNotebookBoot(dir);  // the notebook comes up again with the power
    ::_exit(2);
}

// The first 64 KiB segment below the boot block whose bytes change.
std::optional<uint32_t> StaleSegment(const std::vector<uint8_t>& programmed,
                                     const std::vector<uint8_t>& old, uint32_t bootStart) {
    // Segments are cut at bootStart the same way PlanFlashBlocks cuts them, so a found offset is
    // always the offset of a planned block; the caller ensures both vectors hold at least
    // bootStart bytes.
    for (uint32_t offset = 0; offset < bootStart; offset += kSegmentSize) {
        const uint32_t end = std::min(offset + kSegmentSize, bootStart);
        if (!std::equal(programmed.begin() + offset, programmed.begin() + end,
                        old.begin() + offset)) {
            return offset;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<FlashBlock> PlanFlashBlocks(uint32_t romSize, uint32_t bootBlockSize,
                                        bool bootBlockToo) {
    // Clamping lets a boot block larger than the ROM cover all of it. Example: romSize 0x40000
    // with a 0x4000 boot block gives bootStart 0x3C000 and blocks at 0, 0x10000, 0x20000 and
    // 0x30000 (0xC000 long), plus the boot block at 0x3C000 when bootBlockToo is set.
    const uint32_t bootSize = std::min(bootBlockSize, romSize);
    const uint32_t bootStart = romSize - bootSize;
    std::vector<FlashBlock> blocks;
    for (uint32_t offset = 0; offset < bootStart; offset += kSegmentSize) {
        const uint32_t size = std::min(kSegmentSize, bootStart - offset);
        blocks.push_back(FlashBlock{uint32_t(blocks.size()), offset, size, false});
    }
    // A boot block of size zero adds no block.
    if (bootBlockToo && bootSize > 0) {
        blocks.push_back(FlashBlock{uint32_t(blocks.size()), bootStart, bootSize, true});
    }
    return blocks;
}

bool WriteFlashInBlocks(const std::string& dir, const MachineConfig& config,
                        const std::vector<uint8_t>& programmed, const std::vector<uint8_t>& old,
                        bool bootBlockToo) {
    const uint32_t romSize = uint32_t(programmed.size());
    // The size check guards the indexing into both vectors below.
    if (old.size() != programmed.size() || !IsValidRomSize(romSize)) return false;
    const std::vector<FlashBlock> blocks =
        PlanFlashBlocks(romSize, config.bootBlockSize, bootBlockToo);
    // The same bootStart that PlanFlashBlocks computes.
    const uint32_t bootStart = romSize - std::min(config.bootBlockSize, romSize);
    std::optional<uint32_t> stale;
    if (config.hasFault("program_stale")) stale = StaleSegment(programmed, old, bootStart);
    std::optional<uint32_t> powerLossBlock = config.powerLossBlock;
    // An explicit power_loss_block wins; the plain fault picks the middle block, e.g. index 2 of
    // 5.
    if (!powerLossBlock && config.hasFault("power_loss")) powerLossBlock = blocks.size() / 2;

    std::fstream rom(RomPath(dir), std::ios::in | std::ios::out | std::ios::binary);
    if (!rom) return false;
    StepPacer pacer(uint64_t(std::min(config.programSeconds, kMaxProgramSeconds)) * 1000,
                    2 * blocks.size());
    uint32_t largest = 0;
    for (const FlashBlock& block : blocks) largest = std::max(largest, block.size);
    // One erased buffer, sized for the largest block, serves every erase.
    const std::vector<uint8_t> erased(largest, kErased);
    for (const FlashBlock& block : blocks) {
        // The marker goes first, so any stop below leaves it naming this block.
        if (!WriteFlashWriteMarker(dir, block)) return false;
        // A stale block is neither erased nor written, but it still counts for power loss, program
        // errors and pacing.
        const bool skipped = stale && block.offset == *stale;
        if (!skipped && !WriteAt(rom, block.offset, erased.data(), block.size)) return false;
        if (block.index == powerLossBlock) LosePower(dir, block);
        // The BIOS gives up with the block erased; the marker tells of the torn write.
        if (block.index == config.programErrorBlock) return false;
        pacer.step();
        if (!skipped && !WriteAt(rom, block.offset, &programmed[block.offset], block.size)) {
            return false;
        }
        pacer.step();
    }
    rom.close();
    // Reached only when every block was written; the result is whether the marker could be
    // removed.
    return ClearFlashWriteMarker(dir);
}

}  // namespace machine
