/*
 * Decides where a run's kept data areas come from. KeepAreasForRun first asks RomMayBeTorn. When
 * the ROM cannot be torn, the areas are copied straight from the ROM as read. Otherwise
 * ReadGoodCopy loads the backup named by the last write record and checks it against the recorded
 * SHA-256, and the areas are taken from that scanned copy. Without a good copy, UserGoesOnWithout
 * asks the user, or tells an unattended run it stops. KeptAreaNames puts keep bits into words for
 * those boxes and status lines.
 */
#include "update/RepairKeep.h"

#include <algorithm>
#include <span>

#include "core/GeneralPage.h"
#include "core/UpdateOptions.h"
#include "image/DataAreas.h"
#include "image/DigestText.h"
#include "image/ImageScan.h"
#include "os/Files.h"
#include "os/Signature.h"
#include "update/BackupHistory.h"
#include "update/RomBackup.h"
#include "update/TornRom.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

constexpr char kCaption[] = "Keep Data Areas";
// Only these three areas are taken from a backup. A torn-ROM run that asks only for the boot block
// therefore has nothing to copy here and goes on with empty bits.
constexpr uint32_t kCopiedAreas = kKeepDmi | kKeepBuCode | kKeepPassword;

// The last good ROM's bytes, or why there are none.
struct GoodCopy {
    std::vector<uint8_t> bytes;
    std::string failure;
};

// Whether bytes hash to the digest the write record holds.
bool HasRecordedDigest(const std::vector<uint8_t>& bytes, std::string_view recorded) {
    Sha256Digest read{};
    Sha256Digest written{};
    // False when either digest cannot be had or the recorded text does not parse, so a missing or
    // unreadable record never matches.
    return platform::Sha256(bytes, read) && ParseDigestText(recorded, written) && read == written;
}

GoodCopy ReadGoodCopy(const std::optional<FlashWriteRecord>& lastWrite, uint32_t romSize) {
    GoodCopy copy;
    if (!lastWrite || lastWrite->backup.empty()) {
        copy.failure = "No record of the last write names a backup of the ROM before it.";
        return copy;
    }
    const std::string path = platform::JoinPath(BackupDirectory(), lastWrite->backup);
    std::vector<uint8_t> bytes;
    // Reading one byte past romSize lets a longer file be refused. For a 1048576-byte ROM, a
    // 1048577-byte file reads back 1048577 bytes and fails the size test.
    if (!platform::ReadFilePrefix(path, size_t(romSize) + 1, bytes) || bytes.size() != romSize) {
        copy.failure = "The backup " + path + " cannot be read or is not of the ROM's size.";
    } else if (!HasRecordedDigest(bytes, lastWrite->backupSha256)) {
        copy.failure = "The backup " + path + " is not the file recorded before the write.";
    } else {
        copy.bytes = std::move(bytes);
    }
    return copy;
}

// Asks whether to go on without the areas; an unattended run is told that it refuses.
bool UserGoesOnWithout(GeneralPage& page, uint32_t asked, const std::string& failure,
                       bool unattended) {
    const std::string text =
        "The ROM holds an interrupted write: the areas to keep cannot be taken from it,\n"
        "and no good copy of the ROM from before that write is there.\n" +
        failure + "\nThese areas cannot be kept: " + KeptAreaNames(asked) + ".\n";
    // On the unattended path yes stays false, so the refusal status line is always appended there.
    bool yes = false;
    if (unattended) {
        page.showBox(text + "Nothing was programmed.", kCaption, platform::kMB_OK);
    } else {
        yes = page.showBox(text + "\nUpdate the BIOS without keeping them ?", kCaption,
                           platform::kMB_YESNO | platform::kMB_DEFBUTTON2) == platform::kIDYES;
    }
    if (!yes) page.appendStatusLine("Areas to keep not available: nothing programmed !!");
    return yes;
}

}  // namespace

bool RomMayBeTorn(const std::optional<FlashWriteRecord>& lastWrite, const BiosImageInfo& rom,
                  bool romRead) {
    // The write record decides; the history only where no record was kept.
    const bool unfinished = lastWrite ? !lastWrite->ended : ReadLastRunEntries().interrupted();
    // A ROM that was not read is never judged by its contents; only the record or the history can
    // mark it torn then.
    return unfinished || (romRead && !RomIdentifiesItself(rom, romRead));
}

std::string Sha256Hex(const uint8_t* bytes, size_t size) {
    Sha256Digest digest{};
    if (!platform::Sha256(std::span<const uint8_t>(bytes, size), digest)) return {};
    return DigestText(digest);
}

std::optional<KeptAreas> KeepAreasForRun(GeneralPage& page, BiosImageInfo& newImage,
                                         const BiosImageInfo& rom, bool romRead, uint32_t areaMask,
                                         bool unattended,
                                         const std::optional<FlashWriteRecord>& lastWrite) {
    KeptAreas kept;
    if (!RomMayBeTorn(lastWrite, rom, romRead)) {
        // From the ROM as read; kept.from stays empty to say so.
        kept.bits = KeepDataAreas(newImage, rom);
        return kept;
    }
    const uint32_t asked = areaMask & kCopiedAreas;
    // An empty KeptAreas, not nullopt: the run goes on because a backup could supply nothing that
    // was asked.
    if (asked == 0) return kept;
    GoodCopy good = ReadGoodCopy(lastWrite, rom.length);
    if (good.bytes.empty()) {
        // nullopt ends the run; a Yes returns KeptAreas with no bits, so nothing is carried over.
        if (!UserGoesOnWithout(page, asked, good.failure, unattended)) return std::nullopt;
        return kept;
    }
    BiosImageInfo goodImage;
    goodImage.data = good.bytes.data();
    goodImage.length = static_cast<uint32_t>(good.bytes.size());
    // The scan locates the areas inside the backup before copying. goodImage points into
    // good.bytes, which lives until this function returns.
    ScanBiosImage(goodImage);
    kept.bits = KeepDataAreas(newImage, goodImage);
    // lastWrite holds a value here, since ReadGoodCopy returns bytes only when a record names a
    // backup.
    kept.from = lastWrite->backup;
    return kept;
}

std::string KeptAreaNames(uint32_t keptAreas) {
    struct Bit {
        uint32_t mask;
        const char* name;
    };
    static constexpr Bit kBits[] = {{kKeepDmi, "DMI"},
                                    {kKeepBuCode, "BU code"},
                                    {kKeepPassword, "password"},
                                    {kKeepBootBlock, "boot block"}};
    std::string names;
    for (const Bit& bit : kBits) {
        // Bits are named in table order, so DMI together with password gives "DMI, password".
        if (keptAreas & bit.mask) names += (names.empty() ? "" : ", ") + std::string(bit.name);
    }
    return names.empty() ? "none" : names;
}

}  // namespace tarvik
