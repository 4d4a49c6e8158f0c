// Keys and signatures with libsodium (both builds); the private file is each OS's own.

#include "tools/imagebuilder/SigningKeys.h"

#include <sodium.h>

#include <algorithm>

#include "tools/imagebuilder/ImageSigning.h"

namespace tarvik::imagebuilder {

namespace {

// sodium_init returns 0 on the first start and 1 when already started, so >= 0 accepts repeated
// calls. Each function below calls it first.
bool LibraryReady() { return sodium_init() >= 0; }

}  // namespace

bool RandomSeed(std::array<uint8_t, 32>& seed) {
    if (!LibraryReady()) return false;
    randombytes_buf(seed.data(), seed.size());
    return true;
}

void WipeSecret(std::span<uint8_t> bytes) { sodium_memzero(bytes.data(), bytes.size()); }

std::optional<SigningKey> SigningKeyFromSeed(std::span<const uint8_t, 32> seed) {
    if (!LibraryReady()) return std::nullopt;
    SigningKey key;
    std::copy(seed.begin(), seed.end(), key.seed.begin());
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    // The expanded secret is needed only to derive the public key and is zeroed at once.
    crypto_sign_seed_keypair(key.publicKey.data(), secret, key.seed.data());
    sodium_memzero(secret, sizeof secret);
    return key;
}

std::array<uint8_t, 64> SignBytes(const SigningKey& key, std::span<const uint8_t> bytes) {
    std::array<uint8_t, 64> signature{};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    // Returns all-zero bytes when the library cannot start.
    if (!LibraryReady()) return signature;
    crypto_sign_seed_keypair(publicKey, secret, key.seed.data());
    // The signature length is fixed at 64, so its output pointer is null.
    crypto_sign_detached(signature.data(), nullptr, bytes.data(), bytes.size(), secret);
    sodium_memzero(secret, sizeof secret);
    return signature;
}

}  // namespace tarvik::imagebuilder
