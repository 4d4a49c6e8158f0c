/*
 * Turns the program's resource bytes into GDI icons and bitmaps. IconImage reads an .ico file's
 * directory and picks the image whose width is nearest the asked size, and IconOf makes an HICON
 * from it. BitmapOf decodes a .bmp file into a bitmap compatible with the screen after checking
 * that its pixel rows fit in the bytes. Both public makers cache every result per key, null
 * included, so each key is decoded at most once, and the handles are never freed.
 */
#include "faces/win32ui/Win32Images.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <utility>

#include "base/LittleEndian.h"
#include "window/Resources.h"

namespace platform {

namespace {

constexpr size_t kIconHeaderBytes = 6;
constexpr size_t kIconEntryBytes = 16;
constexpr uint32_t kIconFormatVersion = 0x00030000;

// The image of an .ico file whose size comes nearest to the one asked for.
std::span<const uint8_t> IconImage(std::span<const uint8_t> file, int pixels) {
    // The type word at offset 2 must be 1 (icon). The image count is read from offset 4.
    if (file.size() < kIconHeaderBytes || base::Get16(file.data(), 2) != 1) return {};
    size_t count = base::Get16(file.data(), 4);
    std::span<const uint8_t> best;
    int bestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t entry = kIconHeaderBytes + i * kIconEntryBytes;
        // Stops at the first directory entry that would run past the end of the bytes.
        if (entry + kIconEntryBytes > file.size()) break;
        // A width byte of 0 means 256 in the .ico format.
        int width = file[entry] == 0 ? 256 : file[entry];
        uint32_t size = base::Get32(file.data(), entry + 8);
        uint32_t offset = base::Get32(file.data(), entry + 12);
        // The size is checked against the bytes left after the offset, so offset + size is never
        // computed and cannot overflow. Empty images are skipped.
        if (offset > file.size() || size > file.size() - offset || size == 0) continue;
        int distance = std::abs(width - pixels);
        // Only a strictly smaller distance replaces the best, so ties keep the earlier entry:
        // asking for 24 with entries of 16 and 32 picks 16.
        if (best.empty() || distance < bestDistance) {
            best = file.subspan(offset, size);
            bestDistance = distance;
        }
    }
    return best;
}

HBITMAP DecodeBitmap(std::span<const uint8_t> file) {
    constexpr size_t kFileHeaderBytes = 14;
    // A 14-byte file header followed by a BITMAPINFOHEADER, with "BM" as the signature.
    if (file.size() < kFileHeaderBytes + sizeof(BITMAPINFOHEADER) || file[0] != 'B' ||
        file[1] != 'M')
        return nullptr;
    // The file header's offset of the pixel bits.
    uint32_t bitsOffset = base::Get32(file.data(), 10);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(file.data() + kFileHeaderBytes);
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 ||
        bitsOffset >= file.size())
        return nullptr;
    // The pixel rows must lie within the file.
    uint64_t stride = ((static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap, so the row count uses its absolute value.
    uint64_t rows = static_cast<uint64_t>(std::abs(header.biHeight));
    // Only uncompressed bits get this size check.
    if (header.biCompression == BI_RGB && stride * rows > file.size() - bitsOffset) return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &header, CBM_INIT, file.data() + bitsOffset, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

HICON IconOf(int resourceId, int pixels) {
    static std::map<std::pair<int, int>, HICON> made;
    // Keyed by resource and pixel size, so one icon at 16 and at 32 gives two handles.
    auto found = made.find({resourceId, pixels});
    if (found != made.end()) return found->second;
    std::span<const uint8_t> image = IconImage(LoadIconData(resourceId), pixels);
    HICON icon = nullptr;
    if (!image.empty()) {
        // TRUE asks for an icon rather than a cursor, and the same pixel count sets both width and
        // height.
        icon = CreateIconFromResourceEx(const_cast<BYTE*>(image.data()),
                                        static_cast<DWORD>(image.size()), TRUE, kIconFormatVersion,
                                        pixels, pixels, LR_DEFAULTCOLOR);
    }
    // A null result is cached too, so a resource that fails is not parsed again.
    made[{resourceId, pixels}] = icon;
    return icon;
}

HICON ProgramIcon(int pixels) {
    const auto& icons = Resources().icons;
    // Null when the program has no icon resources.
    return icons.empty() ? nullptr : IconOf(icons.begin()->first, pixels);
}

HBITMAP BitmapOf(int resourceId) {
    static std::map<int, HBITMAP> made;
    auto found = made.find(resourceId);
    if (found != made.end()) return found->second;
    HBITMAP bitmap = DecodeBitmap(LoadBitmapData(resourceId));
    made[resourceId] = bitmap;
    return bitmap;
}

}  // namespace platform
