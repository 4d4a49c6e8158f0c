// libgcrypt's numbers as Ed25519 writes them, for the Windows build's signature
// check and its signing tool.
#pragma once

#include <gcrypt.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace platform {

// A number freed with its owner.
class GcryptNumber {
  public:
    GcryptNumber() : value_(gcry_mpi_new(0)) {}
    explicit GcryptNumber(const char* hex) {
        if (gcry_mpi_scan(&value_, GCRYMPI_FMT_HEX, hex, 0, nullptr) != 0) value_ = nullptr;
    }
    // An unsigned little-endian number of at most 64 bytes, as Ed25519 encodes
    // them. The bytes may be secret: the reversed copy is wiped.
    explicit GcryptNumber(std::span<const uint8_t> littleEndian) {
        uint8_t bigEndian[64];
        if (littleEndian.size() > sizeof bigEndian) return;
        std::reverse_copy(littleEndian.begin(), littleEndian.end(), bigEndian);
        if (gcry_mpi_scan(&value_, GCRYMPI_FMT_USG, bigEndian, littleEndian.size(), nullptr) != 0) {
            value_ = nullptr;
        }
        SecureZeroMemory(bigEndian, sizeof bigEndian);
    }
    ~GcryptNumber() { gcry_mpi_release(value_); }
    GcryptNumber(const GcryptNumber&) = delete;
    GcryptNumber& operator=(const GcryptNumber&) = delete;
    bool ok() const { return value_ != nullptr; }
    gcry_mpi_t get() const { return value_; }

  private:
    gcry_mpi_t value_ = nullptr;
};

// Writes a number below 2^256 little-endian into out; false when it does not fit.
inline bool LittleEndian32(gcry_mpi_t number, std::span<uint8_t, 32> out) {
    uint8_t bigEndian[32];
    size_t written = 0;
    if (gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian, sizeof bigEndian, &written, number) != 0) {
        return false;
    }
    std::fill(out.begin(), out.end(), uint8_t{0});
    std::reverse_copy(bigEndian, bigEndian + written, out.begin());
    SecureZeroMemory(bigEndian, sizeof bigEndian);
    return true;
}

// The 32-byte encoding of the affine point (x, y): y little-endian, the low bit
// of x on top.
inline bool EncodeEdwardsPoint(gcry_mpi_t x, gcry_mpi_t y, std::span<uint8_t, 32> out) {
    if (!LittleEndian32(y, out)) return false;
    if (gcry_mpi_test_bit(x, 0)) out[31] |= 0x80;
    return true;
}

}  // namespace platform
