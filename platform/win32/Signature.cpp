// Ed25519 and SHA-256 on libgcrypt. Only this file includes it in the program.

#include "platform/Signature.h"

#include <gcrypt.h>

#include <cstdint>
#include <mutex>

namespace platform {
namespace {

bool LibraryReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // Only public data passes through here: no secure memory is needed.
        ready = gcry_check_version(GCRYPT_VERSION) != nullptr &&
                gcry_control(GCRYCTL_DISABLE_SECMEM, 0) == 0 &&
                gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0) == 0;
    });
    return ready;
}

// An S-expression freed with its owner.
class Sexp {
  public:
    Sexp() = default;
    ~Sexp() { gcry_sexp_release(value_); }
    Sexp(const Sexp&) = delete;
    Sexp& operator=(const Sexp&) = delete;
    gcry_sexp_t* out() { return &value_; }
    gcry_sexp_t get() const { return value_; }

  private:
    gcry_sexp_t value_ = nullptr;
};

// A number freed with its owner.
class Mpi {
  public:
    Mpi() : value_(gcry_mpi_new(0)) {}
    explicit Mpi(const char* hex) {
        if (gcry_mpi_scan(&value_, GCRYMPI_FMT_HEX, hex, 0, nullptr) != 0) value_ = nullptr;
    }
    // An unsigned big-endian number.
    Mpi(const uint8_t* bytes, size_t size) {
        if (gcry_mpi_scan(&value_, GCRYMPI_FMT_USG, bytes, size, nullptr) != 0) value_ = nullptr;
    }
    ~Mpi() { gcry_mpi_release(value_); }
    Mpi(const Mpi&) = delete;
    Mpi& operator=(const Mpi&) = delete;
    bool ok() const { return value_ != nullptr; }
    gcry_mpi_t get() const { return value_; }

  private:
    gcry_mpi_t value_ = nullptr;
};

// libgcrypt 1.10 ends the process ("mulm_25519: different sizes") when a
// public key's point has a coordinate below 2^192: the small-order points,
// and keys made to have one. A genuine key has one with a chance of about
// 2^-63. Such a key is refused here, before the library sees it, as is an
// encoding that names no point of the curve. The point is decoded as in
// RFC 8032, 5.1.3, with the library's plain modular arithmetic.
bool IsKeyTheLibraryTakes(std::span<const uint8_t, kSignaturePublicKeyBytes> publicKey) {
    const Mpi p("7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFED");
    const Mpi d("52036CEE2B6FFE738CC740797779E89800700A4D4141D8AB75EB4DCA135978A3");
    const Mpi rootOfMinusOne("2B8324804FC1DF0B2B4D00993DFBD7A72F431806AD2FE478C4EE1B274A0EA0B0");
    const Mpi pMinus2("7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEB");
    const Mpi sqrtExponent(
        "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE");  // (p+3)/8
    constexpr unsigned kFullLimbsBits = 192;

    // Little-endian y with the sign of x in the top bit.
    uint8_t bigEndian[kSignaturePublicKeyBytes];
    for (size_t i = 0; i < kSignaturePublicKeyBytes; ++i) {
        bigEndian[i] = publicKey[kSignaturePublicKeyBytes - 1 - i];
    }
    const bool xOdd = (bigEndian[0] & 0x80) != 0;
    bigEndian[0] &= 0x7F;
    const Mpi y(bigEndian, sizeof bigEndian);
    if (!p.ok() || !d.ok() || !rootOfMinusOne.ok() || !pMinus2.ok() || !sqrtExponent.ok() ||
        !y.ok() || gcry_mpi_cmp(y.get(), p.get()) >= 0 ||
        gcry_mpi_get_nbits(y.get()) <= kFullLimbsBits) {
        return false;
    }
    // x^2 = (y^2 - 1) / (d y^2 + 1)
    Mpi one;
    gcry_mpi_set_ui(one.get(), 1);
    Mpi y2, u, v, vInverse, x2, x, check;
    gcry_mpi_mulm(y2.get(), y.get(), y.get(), p.get());
    gcry_mpi_subm(u.get(), y2.get(), one.get(), p.get());
    gcry_mpi_mulm(v.get(), d.get(), y2.get(), p.get());
    gcry_mpi_addm(v.get(), v.get(), one.get(), p.get());
    gcry_mpi_powm(vInverse.get(), v.get(), pMinus2.get(), p.get());
    gcry_mpi_mulm(x2.get(), u.get(), vInverse.get(), p.get());
    gcry_mpi_powm(x.get(), x2.get(), sqrtExponent.get(), p.get());
    gcry_mpi_mulm(check.get(), x.get(), x.get(), p.get());
    if (gcry_mpi_cmp(check.get(), x2.get()) != 0) {
        gcry_mpi_mulm(x.get(), x.get(), rootOfMinusOne.get(), p.get());
        gcry_mpi_mulm(check.get(), x.get(), x.get(), p.get());
        if (gcry_mpi_cmp(check.get(), x2.get()) != 0) return false;  // not on the curve
    }
    if (gcry_mpi_cmp_ui(x.get(), 0) == 0) return false;
    if (gcry_mpi_test_bit(x.get(), 0) != static_cast<int>(xOdd)) {
        gcry_mpi_sub(x.get(), p.get(), x.get());
    }
    return gcry_mpi_get_nbits(x.get()) > kFullLimbsBits;
}

// S of a signature (little-endian) is below the group order L, as RFC 8032
// asks; libgcrypt does not check it.
bool IsScalarReduced(std::span<const uint8_t> s) {
    // L = 2^252 + 27742317777372353535851937790883648493, little-endian.
    static constexpr uint8_t kOrder[32] = {0xED, 0xD3, 0xF5, 0x5C, 0x1A, 0x63, 0x12, 0x58,
                                           0xD6, 0x9C, 0xF7, 0xA2, 0xDE, 0xF9, 0xDE, 0x14,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
    for (size_t i = sizeof kOrder; i-- > 0;) {
        if (s[i] != kOrder[i]) return s[i] < kOrder[i];
    }
    return false;  // equal
}

// gcry_sexp_build takes %b lengths as int.
int Length(size_t bytes) { return static_cast<int>(bytes); }

}  // namespace

bool VerifySignature(std::span<const uint8_t, kSignaturePublicKeyBytes> publicKey,
                     std::span<const uint8_t> message,
                     std::span<const uint8_t, kSignatureBytes> signature) {
    constexpr size_t kHalf = kSignatureBytes / 2;  // R, then S
    if (!LibraryReady() || message.size() > static_cast<size_t>(INT32_MAX) ||
        !IsScalarReduced(signature.subspan(kHalf)) || !IsKeyTheLibraryTakes(publicKey)) {
        return false;
    }
    // An empty value is no S-expression atom; one zero byte stands in for the pointer only.
    static constexpr uint8_t kNothing = 0;
    const void* messageData = message.empty() ? &kNothing : message.data();
    Sexp key;
    Sexp sig;
    Sexp data;
    return gcry_sexp_build(key.out(), nullptr,
                           "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                           Length(publicKey.size()), publicKey.data()) == 0 &&
           gcry_sexp_build(sig.out(), nullptr, "(sig-val (eddsa (r %b) (s %b)))", Length(kHalf),
                           signature.data(), Length(kHalf), signature.data() + kHalf) == 0 &&
           gcry_sexp_build(data.out(), nullptr,
                           "(data (flags eddsa) (hash-algo sha512) (value %b))",
                           Length(message.size()), messageData) == 0 &&
           gcry_pk_verify(sig.get(), data.get(), key.get()) == 0;
}

bool Sha256(std::span<const uint8_t> bytes, std::array<uint8_t, kSha256Bytes>& digest) {
    if (!LibraryReady()) return false;
    static_assert(kSha256Bytes == 32);
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
    return true;
}

}  // namespace platform
