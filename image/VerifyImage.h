#pragma once
// The checks the loaded image must pass before it may be programmed over the ROM.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/BiosImageInfo.h"
#include "core/ReleaseManifest.h"

namespace tarvik {

class GeneralPage;

// Why a model ID check failed and what to do: both model IDs.
std::string ModelIdCause(const BiosImageInfo& image, const BiosImageInfo& rom);

enum VerifyResult {
    Passed = 0,
    SizeError = 1,
    ReleaseDateDeclined = 2,
    ModelIdMismatch = 3,
    ChecksumError = 4,
    FSegmentMissing = 5,
};

// How the checks tell the user about a failure and ask about an older image.
class VerifyReporter {
  public:
    virtual ~VerifyReporter() = default;
    // A failed check: its box text and its "Program Status" line, written at
    // the topmost visible line or appended.
    // cause, when given, says why and what to do.
    virtual void reportFailure(const char* boxText, const char* line, bool atTopVisibleLine,
                               std::string_view cause) = 0;
    // Asked before an image whose release is older than or equal to the ROM's;
    // true goes on.
    virtual bool acceptOlderImage() = 0;
    // Asked before a signed release older than the ROM's; true downgrades.
    virtual bool confirmDowngrade() = 0;
};

// Reports through the General page: a box it owns and a "Program Status" line.
class PageVerifyReporter final : public VerifyReporter {
  public:
    explicit PageVerifyReporter(GeneralPage& page) : page_(page) {}
    void reportFailure(const char* boxText, const char* line, bool atTopVisibleLine,
                       std::string_view cause) override;
    bool acceptOlderImage() override;
    // Yes and No, No the default.
    bool confirmDowngrade() override;

  private:
    GeneralPage& page_;
};

// Tells nothing and declines an older image (the quiet check).
class QuietVerifyReporter final : public VerifyReporter {
  public:
    void reportFailure(const char*, const char*, bool, std::string_view) override {}
    bool acceptOlderImage() override { return false; }
    bool confirmDowngrade() override { return false; }
};

// Checks image against rom: empty image, size, release date (asks before an
// older or equal one when checkReleaseDate or the mask's 0x200 says so), model
// ID, checksum, F-segment tag, as areaMask selects. The first failure is
// reported and returned.
VerifyResult VerifyImage(const BiosImageInfo& image, const BiosImageInfo& rom, uint32_t areaMask,
                         bool checkReleaseDate, VerifyReporter& reporter);

// An image that came in through a signed release manifest: the model ID
// check runs whatever the mask says, the image's model ID and release date
// must be the manifest's, and a release older than the ROM's is refused unless
// the user confirms the downgrade (then the older-image question is not asked
// again). The other checks as VerifyImage.
VerifyResult VerifySignedImage(const BiosImageInfo& image, const BiosImageInfo& rom,
                               const ReleaseManifest& manifest, uint32_t areaMask,
                               bool checkReleaseDate, VerifyReporter& reporter);

// Checks process.newImage against rom with process.areaMask and the
// verifyReleaseDate option, as a signed image when it came in through a release
// manifest, and reports through reporter.
VerifyResult VerifyImageAgainst(const BiosImageInfo& rom, VerifyReporter& reporter);
// The same against process.romImage.
VerifyResult VerifyImage(VerifyReporter& reporter);
// Both reporting through the bound General page.
VerifyResult VerifyImage();
VerifyResult VerifyImageAgainst(const BiosImageInfo& rom);

}  // namespace tarvik
