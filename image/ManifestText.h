#pragma once
// The release manifest's text: one "key=value" line for each of model,
// version, release-date, size, sha256, sequence and expires, each ending in a
// line feed, at most kManifestMaxBytes in all. A key that is unknown, missing
// or given twice, a blank line, a carriage return or a value out of its form
// refuses the whole manifest: an old program never skips a rule it does not
// know.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/ReleaseManifest.h"

namespace tarvik {

inline constexpr size_t kManifestMaxBytes = 4096;
inline constexpr std::string_view kManifestSuffix = ".manifest";

// The manifest the text states; nothing when it is not a well-formed manifest.
std::optional<ReleaseManifest> ParseManifestText(std::span<const uint8_t> text);

// The text of a manifest, as ParseManifestText reads it back.
std::string ManifestText(const ReleaseManifest& manifest);

}  // namespace tarvik
