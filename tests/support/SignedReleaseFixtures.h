#pragma once
// Signed release manifests for tests: the manifest tarvik-image sign would
// write for an image file, changed field by field, and signed with a key.
// Header only: the test programs that use it link the image tool's library.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ReleaseManifest.h"
#include "image/ManifestText.h"
#include "tools/imagebuilder/ImageSigning.h"

namespace tarvik::testing {

// The manifest of fileBytes with the given sequence, expiring at expires.
inline ReleaseManifest ManifestFor(const std::vector<uint8_t>& fileBytes, uint32_t sequence,
                                   uint64_t expires) {
    const std::optional<std::string> text =
        imagebuilder::ReleaseManifestFor(fileBytes, {sequence, 1}, 0);
    std::optional<ReleaseManifest> manifest;
    if (text) {
        manifest = ParseManifestText(
            std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
    }
    ReleaseManifest result = manifest.value_or(ReleaseManifest{});
    result.expires = expires;
    return result;
}

struct SignedManifest {
    std::vector<uint8_t> text;
    std::vector<uint8_t> signature;
};

inline SignedManifest SignManifest(const imagebuilder::SigningKey& key,
                                   const ReleaseManifest& manifest) {
    const std::string text = ManifestText(manifest);
    SignedManifest signedManifest;
    signedManifest.text.assign(text.begin(), text.end());
    const auto signature = imagebuilder::SignBytes(key, signedManifest.text);
    signedManifest.signature.assign(signature.begin(), signature.end());
    return signedManifest;
}

}  // namespace tarvik::testing
