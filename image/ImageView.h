#pragma once
// Bounds-checked reads of an image's bytes: every read first checks that it
// lies inside the image, then reads byte by byte, little-endian.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvik {

// A tag as the 32-bit word that its four bytes load as on this machine.
constexpr uint32_t TagWord(const char (&tag)[5]) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<uint8_t>(tag[i]);
        word |= std::endian::native == std::endian::little ? byte << (8 * i) : byte << (24 - 8 * i);
    }
    return word;
}

class ImageView {
  public:
    ImageView(const uint8_t* data, uint64_t length) : data_(data), length_(data ? length : 0) {}

    uint64_t length() const { return length_; }
    bool contains(uint64_t offset, uint64_t count) const {
        return offset <= length_ && count <= length_ - offset;
    }

    // The four bytes at offset as a word comparable with TagWord; caller checks bounds.
    uint32_t wordAt(uint64_t offset) const {
        uint32_t word;
        std::memcpy(&word, data_ + offset, 4);
        return word;
    }
    bool hasTag(uint64_t offset, uint32_t tagWord) const {
        return contains(offset, 4) && wordAt(offset) == tagWord;
    }
    bool readU16(uint64_t offset, uint16_t& value) const {
        if (!contains(offset, 2)) return false;
        value = static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
        return true;
    }
    bool readU32(uint64_t offset, uint32_t& value) const {
        if (!contains(offset, 4)) return false;
        value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | data_[offset + i];
        return true;
    }
    // The byte at offset, or 0 outside the image.
    uint8_t byteAt(uint64_t offset) const { return offset < length_ ? data_[offset] : 0; }

    // The zero-terminated text at offset. A text outside the image, or one that
    // runs to the image end without its zero byte, is empty.
    std::string_view textAt(uint64_t offset) const {
        if (offset >= length_) return {};
        const void* zero = std::memchr(data_ + offset, 0, length_ - offset);
        if (!zero) return {};
        const char* start = reinterpret_cast<const char*>(data_ + offset);
        return std::string_view(start, static_cast<const char*>(zero) - start);
    }

  private:
    const uint8_t* data_;
    uint64_t length_;
};

}  // namespace tarvik
