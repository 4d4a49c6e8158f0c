// Keys, signatures and secret files in the Windows build, with libgcrypt.

#include "tools/imagebuilder/SigningKeys.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <span>

#include "os/win32/GcryptNumber.h"
#include "tools/imagebuilder/ImageSigning.h"

namespace tarvik::imagebuilder {

namespace {

bool LibraryReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = gcry_check_version(GCRYPT_VERSION) != nullptr &&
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

using Mpi = platform::GcryptNumber;

// SHA-512 of the parts in turn, streamed, reduced modulo order; false on failure.
bool HashToScalar(std::initializer_list<std::span<const uint8_t>> parts, gcry_mpi_t order,
                  Mpi& scalar) {
    gcry_md_hd_t digest = nullptr;
    if (gcry_md_open(&digest, GCRY_MD_SHA512, 0) != 0) return false;
    for (const std::span<const uint8_t> part : parts) {
        gcry_md_write(digest, part.data(), part.size());
    }
    const uint8_t* hash = gcry_md_read(digest, GCRY_MD_SHA512);
    const Mpi h(std::span<const uint8_t>(hash, hash == nullptr ? 0 : 64));
    gcry_md_close(digest);
    if (hash == nullptr || !h.ok() || !scalar.ok()) return false;
    gcry_mpi_mod(scalar.get(), h.get(), order);
    return true;
}

// The 32-byte encoding of [scalar]B: y little-endian, the low bit of x on top.
bool EncodeMultipleOfBase(gcry_mpi_t scalar, uint8_t* out) {
    gcry_ctx_t context = nullptr;
    if (gcry_mpi_ec_new(&context, nullptr, "Ed25519") != 0) return false;
    gcry_mpi_point_t base = gcry_mpi_ec_get_point("g", context, 1);
    gcry_mpi_point_t point = gcry_mpi_point_new(0);
    Mpi x, y;
    bool ok = false;
    if (base != nullptr && point != nullptr) {
        gcry_mpi_ec_mul(point, scalar, base, context);
        ok = gcry_mpi_ec_get_affine(x.get(), y.get(), point, context) == 0 &&
             platform::EncodeEdwardsPoint(x.get(), y.get(), std::span<uint8_t, 32>(out, 32));
    }
    gcry_mpi_point_release(point);
    gcry_mpi_point_release(base);
    gcry_ctx_release(context);
    return ok;
}

}  // namespace

bool RandomSeed(std::array<uint8_t, 32>& seed) {
    if (!LibraryReady()) return false;
    gcry_randomize(seed.data(), seed.size(), GCRY_VERY_STRONG_RANDOM);
    return true;
}

void WipeSecret(std::span<uint8_t> bytes) { SecureZeroMemory(bytes.data(), bytes.size()); }

std::optional<SigningKey> SigningKeyFromSeed(std::span<const uint8_t, 32> seed) {
    if (!LibraryReady()) return std::nullopt;
    SigningKey key;
    std::copy(seed.begin(), seed.end(), key.seed.begin());
    // The public key of the seed d, in its 32-byte encoding.
    // The context is made from a secret key that names d only; q@eddsa derives it.
    Sexp secret;
    gcry_ctx_t context = nullptr;
    if (gcry_sexp_build(secret.out(), nullptr,
                        "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))",
                        static_cast<int>(key.seed.size()), key.seed.data()) != 0 ||
        gcry_mpi_ec_new(&context, secret.get(), nullptr) != 0) {
        return std::nullopt;
    }
    gcry_mpi_t q = gcry_mpi_ec_get_mpi("q@eddsa", context, 1);
    bool ok = false;
    if (q != nullptr) {
        unsigned int bits = 0;
        const auto* bytes = static_cast<const uint8_t*>(gcry_mpi_get_opaque(q, &bits));
        if (bytes != nullptr && bits == 8 * key.publicKey.size()) {
            std::copy_n(bytes, key.publicKey.size(), key.publicKey.begin());
            ok = true;
        }
    }
    gcry_mpi_release(q);
    gcry_ctx_release(context);
    if (!ok) return std::nullopt;
    return key;
}

// RFC 8032, 5.1.6, with the message hashed in a stream: libgcrypt's own
// signing takes the message as one S-expression atom of at most 65535 bytes.
std::array<uint8_t, 64> SignBytes(const SigningKey& key, std::span<const uint8_t> bytes) {
    std::array<uint8_t, 64> signature{};
    if (!LibraryReady()) return signature;
    // The secret scalar a (the first half clamped) and the nonce prefix.
    uint8_t expanded[64];
    gcry_md_hash_buffer(GCRY_MD_SHA512, expanded, key.seed.data(), key.seed.size());
    expanded[0] &= 0xF8;
    expanded[31] = static_cast<uint8_t>((expanded[31] & 0x7F) | 0x40);
    const std::span<const uint8_t> halves(expanded);
    const Mpi order("1000000000000000000000000000000014DEF9DEA2F79CD65812631A5CF5D3ED");
    const Mpi a(halves.first(32));
    Mpi r, k, s;
    const bool ok =
        order.ok() && a.ok() && s.ok() && HashToScalar({halves.last(32), bytes}, order.get(), r) &&
        EncodeMultipleOfBase(r.get(), signature.data()) &&
        HashToScalar({std::span<const uint8_t>(signature.data(), 32), key.publicKey, bytes},
                     order.get(), k);
    WipeSecret(expanded);
    if (!ok) {
        signature.fill(0);
        return signature;
    }
    // S = r + k a (mod L)
    gcry_mpi_mulm(s.get(), k.get(), a.get(), order.get());
    gcry_mpi_addm(s.get(), s.get(), r.get(), order.get());
    if (!platform::LittleEndian32(s.get(), std::span<uint8_t, 32>(signature.data() + 32, 32))) {
        signature.fill(0);
    }
    return signature;
}

NewFileResult WriteNewPrivateFile(const std::string& path, const std::string& text) {
    const int fd =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return NewFileResult::Exists;
    const bool written = _write(fd, text.data(), static_cast<unsigned>(text.size())) ==
                         static_cast<int>(text.size());
    const bool closed = _close(fd) == 0;
    if (written && closed) return NewFileResult::Written;
    _unlink(path.c_str());
    return NewFileResult::Failed;
}

}  // namespace tarvik::imagebuilder
