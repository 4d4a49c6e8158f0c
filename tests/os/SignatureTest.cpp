// Ed25519 and SHA-256 against the published test vectors (RFC 8032, FIPS 180-2),
// so that every cryptographic library the platform is built on answers alike.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "os/Signature.h"

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// RFC 8032, section 7.1, tests 1 (empty message) and 2 (one byte).
const std::string kKey1 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const std::string kSig1 =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
    "1cf9b46bd25bf5f0595bbe24655141438e7a100b";
const std::string kKey2 = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const std::string kSig2 =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613"
    "d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";
// kSig2 with S replaced by S + L (the group order): the same point, not canonical.
const std::string kSig2PlusOrder =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69daf52db7415978abc61b2c2eb6"
    "aeebfca0387b2eaeb4302aeeb00d291612bb0c10";

// R the identity point encoded with y = 1 + p, and S = k a for the key of
// kKey1 (its secret is published): the equation holds but R is not canonical.
const std::string kSigRNotCanonical =
    "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f3fdd9411ef77c7b937c975b1"
    "193128983db0482a002663080c0dd63cf3466c06";

// Keys whose point has a coordinate far below the field's size: the identity
// (y = 1, x = 0) and the point with x = 2. Some libraries end the process on
// them instead of answering.
const std::string kIdentityKey = "01" + std::string(62, '0');
const std::string kSmallXKey = "3126711e11ef574692935381d2cd2bbab5dd113c4010f91fd7c4dd7b12bf431a";

std::string FlipFirstBit(std::string hex) {
    hex[1] = hex[1] == '0' ? '1' : '0';
    return hex;
}

TEST(SignatureTest, VerifiesOnlyTheSignedMessageUnderItsKey) {
    struct Case {
        const char* name;
        std::string key;
        std::string message;
        std::string signature;
        bool valid;
    };
    const Case cases[] = {
        {"empty message", kKey1, "", kSig1, true},
        {"one byte", kKey2, "72", kSig2, true},
        {"other message", kKey2, "73", kSig2, false},
        {"message grown", kKey2, "7200", kSig2, false},
        {"other key", kKey1, "72", kSig2, false},
        {"signature changed", kKey2, "72", FlipFirstBit(kSig2), false},
        {"key changed", FlipFirstBit(kKey2), "72", kSig2, false},
        {"S not reduced", kKey2, "72", kSig2PlusOrder, false},
        {"S zero", kKey2, "72", kSig2.substr(0, 64) + std::string(64, '0'), false},
        {"R not canonical", kKey1, "", kSigRNotCanonical, false},
        {"all zero", std::string(64, '0'), "72", std::string(128, '0'), false},
        {"identity key", kIdentityKey, "72", kSig2, false},
        {"key with a small coordinate", kSmallXKey, "72", kSig2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> key = FromHex(c.key);
        const std::vector<uint8_t> message = FromHex(c.message);
        const std::vector<uint8_t> signature = FromHex(c.signature);
        ASSERT_EQ(key.size(), platform::kSignaturePublicKeyBytes);
        ASSERT_EQ(signature.size(), platform::kSignatureBytes);
        EXPECT_EQ(
            platform::VerifySignature(std::span<const uint8_t, platform::kSignaturePublicKeyBytes>(
                                          key.data(), key.size()),
                                      message,
                                      std::span<const uint8_t, platform::kSignatureBytes>(
                                          signature.data(), signature.size())),
            c.valid);
    }
}

// A 512 KiB message, bytes i * 7 + 3, signed by libsodium with the key of
// RFC 8032 test 1 (kKey1): longer than some libraries take in one piece.
std::vector<uint8_t> LargeMessage() {
    std::vector<uint8_t> message(512 * 1024);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 7 + 3);
    return message;
}
const std::string kLargeSig =
    "b88d40bca37dfd6b6a7771cdcc5f75300d80c4e96adc126918d64b9a1a9ab485fea5e6b13b90ec99a781b341"
    "14a8f68b9b4cc458cf00df178ba228379a41c507";

TEST(SignatureTest, VerifiesALargeMessageAndNoChangeNearItsEnd) {
    const std::vector<uint8_t> key = FromHex(kKey1);
    const std::vector<uint8_t> signature = FromHex(kLargeSig);
    const auto verify = [&](const std::vector<uint8_t>& message) {
        return platform::VerifySignature(
            std::span<const uint8_t, platform::kSignaturePublicKeyBytes>(key.data(), key.size()),
            message,
            std::span<const uint8_t, platform::kSignatureBytes>(signature.data(),
                                                                signature.size()));
    };
    std::vector<uint8_t> message = LargeMessage();
    EXPECT_TRUE(verify(message));
    message[message.size() - 2] ^= 1;
    EXPECT_FALSE(verify(message));
}

TEST(SignatureTest, Sha256MatchesTheStandardsVectors) {
    struct Case {
        std::string input;
        std::string digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::array<uint8_t, platform::kSha256Bytes> digest{};
        const std::vector<uint8_t> bytes(c.input.begin(), c.input.end());
        ASSERT_TRUE(platform::Sha256(bytes, digest));
        EXPECT_EQ(std::vector<uint8_t>(digest.begin(), digest.end()), FromHex(c.digest));
    }
}

}  // namespace
