/*
 * Decides whether a signed release manifest lets an outside image through, and turns each refusal
 * into its box text. CheckSignedRelease takes the notebook's facts as a parameter, as
 * CurrentReleaseFacts gathers them from the ROM, the stored sequence and the clock. The checks run
 * from the signature to the expiry, stop at the first refusal, and write manifest only when every
 * check passes.
 */
#include "image/SignedRelease.h"

#include <array>
#include <cstring>

#include "base/Clock.h"
#include "core/ProcessState.h"
#include "image/ImageSignature.h"
#include "image/ManifestText.h"
#include "image/ReleaseSequence.h"
#include "os/Signature.h"

namespace tarvik {

ReleaseRefusal CheckSignedRelease(const UpdateOptions& options,
                                  std::span<const uint8_t> manifestText,
                                  std::span<const uint8_t> manifestSignature,
                                  std::span<const uint8_t> fileBytes, const ReleaseFacts& facts,
                                  ReleaseManifest& manifest) {
    // The signature is checked over the raw text before anything parses it, so text with a refused
    // signature never reaches ParseManifestText.
    if (!ImageSignatureAccepted(options, manifestText, manifestSignature)) {
        return ReleaseRefusal::BadSignature;
    }
    const std::optional<ReleaseManifest> stated = ParseManifestText(manifestText);
    if (!stated) return ReleaseRefusal::Malformed;
    std::array<uint8_t, platform::kSha256Bytes> digest{};
    // A size mismatch, a failing hash and a different digest all give OtherImage; the size test
    // comes first, so a file of the wrong length is not hashed.
    if (stated->size != fileBytes.size() || !platform::Sha256(fileBytes, digest) ||
        digest != stated->sha256) {
        return ReleaseRefusal::OtherImage;
    }
    if (std::string_view(stated->model) != facts.romModelId) return ReleaseRefusal::OtherModel;
    // Without a readable last sequence every manifest is refused, even one that would pass the
    // replay test.
    if (!facts.lastSequence) return ReleaseRefusal::NoSequence;
    // An equal sequence passes and only a lower one is a replay; e.g. with last 7, sequences 7 and
    // 8 pass and 6 is refused.
    if (stated->sequence < *facts.lastSequence) return ReleaseRefusal::Replayed;
    // The expiry is exclusive: at nowSeconds equal to expires the manifest has already expired.
    if (facts.nowSeconds >= stated->expires) return ReleaseRefusal::Expired;
    // manifest is assigned only here, after every check has passed.
    manifest = *stated;
    return ReleaseRefusal::None;
}

ReleaseFacts CurrentReleaseFacts() {
    const char* model = process.romImage.modelId;
    // strnlen stops at the array's end, so an ID that fills all its bytes without a terminator
    // still gets a bounded length; e.g. "AB" followed by a zero gives length 2, and three letters
    // give 3.
    return {std::string_view(model, strnlen(model, sizeof process.romImage.modelId)),
            LastAcceptedSequence(), base::CurrentClock().unixSeconds()};
}

const char* ReleaseRefusalText(ReleaseRefusal refusal) {
    switch (refusal) {
        case ReleaseRefusal::None:
            return "";
        case ReleaseRefusal::BadSignature:
            return "Release manifest signature error !";
        case ReleaseRefusal::Malformed:
            return "Release manifest format error !";
        case ReleaseRefusal::OtherImage:
            return "Release manifest does not match the file !";
        case ReleaseRefusal::OtherModel:
            return "Release manifest is for another model !";
        case ReleaseRefusal::Replayed:
            return "Release manifest is older than the last one accepted !";
        case ReleaseRefusal::NoSequence:
            return "Release sequence cannot be read !";
        case ReleaseRefusal::Expired:
            return "Release manifest has expired !";
    }
    // Reached for any value the switch does not list.
    return "";
}

}  // namespace tarvik
