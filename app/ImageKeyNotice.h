#pragma once
// The box that reports an IMAGEKEY item that holds no usable key.

namespace tarvik {

inline constexpr char kMalformedImageKeyText[] =
    "IMAGEKEY in setting.txt is not 64 hexadecimal digits !\n\n"
    "No BIOS image from a file or a service site will be accepted.";
inline constexpr char kImageKeyCaption[] = "Image Key";

// Shows the box (no owner) when the setting file asked for signed images with
// a malformed key; every image from outside is then refused.
void ReportMalformedImageKey();

}  // namespace tarvik
