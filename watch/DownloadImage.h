#pragma once
// Downloads of a BIOS image through the Internet client.

#include <cstdint>
#include <string_view>

#include "net/Internet.h"

namespace tarvik {

// The agent name the watch's Internet client announces.
inline constexpr char kInternetAgent[] = "Easy Connection Sample";

// Reads up to maxBytes of url into destination over a direct connection. Returns
// the number of bytes delivered: 0 when the URL cannot be opened or the read fails.
uint32_t downloadImage(std::string_view url, uint32_t maxBytes, uint8_t* destination);

}  // namespace tarvik
