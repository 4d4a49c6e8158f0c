// Ed25519 and SHA-256 on libgcrypt. Only this file includes it in the program.

#include "os/Signature.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include "os/win32/GcryptNumber.h"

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

using Mpi = GcryptNumber;

struct Release {
    void operator()(gcry_mpi_point_t point) const { gcry_mpi_point_release(point); }
    void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
    void operator()(gcry_md_hd_t digest) const { gcry_md_close(digest); }
};
using Point = std::unique_ptr<gcry_mpi_point, Release>;

using Encoding = std::span<const uint8_t, kSignaturePublicKeyBytes>;

const Mpi& FieldPrime() {
    static const Mpi p("7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFED");
    return p;
}

// The point an encoding names (RFC 8032, 5.1.3), with the library's plain
// modular arithmetic; false for a y not below p or a y on no point.
bool DecodePoint(Encoding encoding, Mpi& x, Mpi& y) {
    const Mpi& p = FieldPrime();
    const Mpi d("52036CEE2B6FFE738CC740797779E89800700A4D4141D8AB75EB4DCA135978A3");
    const Mpi rootOfMinusOne("2B8324804FC1DF0B2B4D00993DFBD7A72F431806AD2FE478C4EE1B274A0EA0B0");
    const Mpi pMinus2("7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEB");
    const Mpi sqrtExponent(
        "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE");  // (p+3)/8

    // Little-endian y with the sign of x in the top bit.
    const bool xOdd = (encoding.back() & 0x80) != 0;
    const Mpi encoded(encoding);
    if (!p.ok() || !d.ok() || !rootOfMinusOne.ok() || !pMinus2.ok() || !sqrtExponent.ok() ||
        !encoded.ok() || !x.ok() || !y.ok()) {
        return false;
    }
    gcry_mpi_set(y.get(), encoded.get());
    gcry_mpi_clear_bit(y.get(), 8 * kSignaturePublicKeyBytes - 1);
    if (gcry_mpi_cmp(y.get(), p.get()) >= 0) return false;
    // x^2 = (y^2 - 1) / (d y^2 + 1)
    Mpi one;
    gcry_mpi_set_ui(one.get(), 1);
    Mpi y2, u, v, vInverse, x2, check;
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
        if (gcry_mpi_cmp(check.get(), x2.get()) != 0) return false;
    }
    if (gcry_mpi_cmp_ui(x.get(), 0) == 0) return !xOdd;
    if (gcry_mpi_test_bit(x.get(), 0) != static_cast<int>(xOdd)) {
        gcry_mpi_sub(x.get(), p.get(), x.get());
    }
    return true;
}

// libgcrypt 1.10 ends the process ("mulm_25519: different sizes") when a
// point it multiplies has a coordinate below 2^192: the small-order points,
// and keys made to have one. A genuine key has one with a chance of about
// 2^-63. Such a key is refused here, before the library sees it, as is an
// encoding that names no point of the curve.
bool IsKeyTheLibraryTakes(Encoding publicKey, Mpi& x, Mpi& y) {
    constexpr unsigned kFullLimbsBits = 192;
    return DecodePoint(publicKey, x, y) && gcry_mpi_get_nbits(x.get()) > kFullLimbsBits &&
           gcry_mpi_get_nbits(y.get()) > kFullLimbsBits;
}

// S of a signature (little-endian) is below the group order L, as RFC 8032
// asks.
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

// k = SHA-512(R || A || M) mod L, streamed: M may have any length.
bool Challenge(std::span<const uint8_t> r, Encoding publicKey, std::span<const uint8_t> message,
               const Mpi& order, Mpi& k) {
    gcry_md_hd_t opened = nullptr;
    if (gcry_md_open(&opened, GCRY_MD_SHA512, 0) != 0) return false;
    const std::unique_ptr<gcry_md_handle, Release> digest(opened);
    gcry_md_write(opened, r.data(), r.size());
    gcry_md_write(opened, publicKey.data(), publicKey.size());
    gcry_md_write(opened, message.data(), message.size());
    const uint8_t* hash = gcry_md_read(opened, GCRY_MD_SHA512);
    if (hash == nullptr) return false;
    const Mpi h(std::span<const uint8_t>(hash, gcry_md_get_algo_dlen(GCRY_MD_SHA512)));
    if (!h.ok() || !order.ok() || !k.ok()) return false;
    gcry_mpi_mod(k.get(), h.get(), order.get());
    return true;
}

}  // namespace

// [S]B - [k]A is computed and its encoding compared with R's bytes, as
// libsodium does: a non-canonical R never matches, and R, whose coordinates
// could be small enough to end the process, never reaches the library.
bool VerifySignature(Encoding publicKey, std::span<const uint8_t> message,
                     std::span<const uint8_t, kSignatureBytes> signature) {
    constexpr size_t kHalf = kSignatureBytes / 2;  // R, then S
    const auto r = signature.first<kHalf>();
    const auto s = signature.last<kHalf>();
    Mpi ax, ay;
    if (!LibraryReady() || !IsScalarReduced(s) || !IsKeyTheLibraryTakes(publicKey, ax, ay)) {
        return false;
    }
    const Mpi order("1000000000000000000000000000000014DEF9DEA2F79CD65812631A5CF5D3ED");
    const Mpi sScalar(s);
    Mpi k;
    if (!sScalar.ok() || !Challenge(r, publicKey, message, order, k)) return false;

    gcry_ctx_t opened = nullptr;
    if (gcry_mpi_ec_new(&opened, nullptr, "Ed25519") != 0) return false;
    const std::unique_ptr<gcry_context, Release> context(opened);
    const Point base(gcry_mpi_ec_get_point("g", opened, 1));
    Mpi one;
    gcry_mpi_set_ui(one.get(), 1);
    const Point a(gcry_mpi_point_set(nullptr, ax.get(), ay.get(), one.get()));
    const Point sb(gcry_mpi_point_new(0));
    const Point ka(gcry_mpi_point_new(0));
    if (!base || !a || !sb || !ka) return false;
    gcry_mpi_ec_mul(sb.get(), sScalar.get(), base.get(), opened);
    gcry_mpi_ec_mul(ka.get(), k.get(), a.get(), opened);
    gcry_mpi_ec_sub(sb.get(), sb.get(), ka.get(), opened);
    Mpi x, y;
    std::array<uint8_t, kSignaturePublicKeyBytes> encoded;
    return gcry_mpi_ec_get_affine(x.get(), y.get(), sb.get(), opened) == 0 &&
           EncodeEdwardsPoint(x.get(), y.get(), encoded) &&
           std::equal(encoded.begin(), encoded.end(), r.begin());
}

bool Sha256(std::span<const uint8_t> bytes, std::array<uint8_t, kSha256Bytes>& digest) {
    if (!LibraryReady()) return false;
    static_assert(kSha256Bytes == 32);
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
    return true;
}

}  // namespace platform
