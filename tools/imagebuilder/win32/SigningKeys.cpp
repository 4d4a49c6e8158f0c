// Keys, signatures and secret files in the Windows build, with libgcrypt.

#include "tools/imagebuilder/SigningKeys.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <mutex>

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
    explicit Sexp(gcry_sexp_t value) : value_(value) {}
    ~Sexp() { gcry_sexp_release(value_); }
    Sexp(const Sexp&) = delete;
    Sexp& operator=(const Sexp&) = delete;
    gcry_sexp_t* out() { return &value_; }
    gcry_sexp_t get() const { return value_; }

  private:
    gcry_sexp_t value_ = nullptr;
};

// The 32 bytes of the signature part named token ("r" or "s"); false when missing.
bool TakePart(gcry_sexp_t signature, const char* token, uint8_t* out) {
    Sexp part(gcry_sexp_find_token(signature, token, 0));
    if (part.get() == nullptr) return false;
    size_t size = 0;
    const char* data = gcry_sexp_nth_data(part.get(), 1, &size);
    if (data == nullptr || size != 32) return false;
    std::copy_n(reinterpret_cast<const uint8_t*>(data), size, out);
    return true;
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

std::array<uint8_t, 64> SignBytes(const SigningKey& key, std::span<const uint8_t> bytes) {
    std::array<uint8_t, 64> signature{};
    if (!LibraryReady() || bytes.size() > static_cast<size_t>(INT32_MAX)) return signature;
    static constexpr uint8_t kNothing = 0;
    Sexp secret;
    Sexp data;
    Sexp result;
    if (gcry_sexp_build(secret.out(), nullptr,
                        "(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))",
                        static_cast<int>(key.publicKey.size()), key.publicKey.data(),
                        static_cast<int>(key.seed.size()), key.seed.data()) != 0 ||
        gcry_sexp_build(data.out(), nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(bytes.size()),
                        bytes.empty() ? &kNothing : bytes.data()) != 0 ||
        gcry_pk_sign(result.out(), data.get(), secret.get()) != 0 ||
        !TakePart(result.get(), "r", signature.data()) ||
        !TakePart(result.get(), "s", signature.data() + 32)) {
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
