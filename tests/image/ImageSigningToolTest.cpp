// tarvik-image keygen and sign: a key made by one and a signature made by the
// other verify as the program checks them, and nothing else does; the release
// manifest sign writes is one the program accepts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/ManifestText.h"
#include "image/SignedRelease.h"
#include "machine/images/ImageBuilder.h"
#include "os/Signature.h"
#include "tests/support/TestMachine.h"
#include "tests/support/ToolRun.h"
#include "tools/imagebuilder/ImageSigning.h"

namespace tarvik::testing {
namespace {

// Runs the built tarvik-image executable with one argument string and returns its exit code and
// captured output, as RunTool reports them.
ToolRun RunImageTool(const std::string& arguments) { return RunTool(TARVIK_IMAGE_TOOL, arguments); }

// A file that cannot be opened reads as an empty vector, so the checks below use "empty" to mean
// that no file was written.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the bytes in binary mode and replaces whatever the file held before.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Needs exactly 64 characters and reads them as 32 bytes, two hex digits per byte: "0a" gives
// 0x0a. Any other length, or a pair sscanf cannot read as hex, returns false.
bool ParseHex(const std::string& text, std::array<uint8_t, 32>& out) {
    if (text.size() != 64) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1) return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// Refuses a signature of the wrong length first, so the fixed 64-byte span below is only built
// over a vector of the expected size.
bool Verifies(const std::array<uint8_t, 32>& key, const std::vector<uint8_t>& image,
              const std::vector<uint8_t>& signature) {
    if (signature.size() != platform::kSignatureBytes) return false;
    return platform::VerifySignature(key, image,
                                     std::span<const uint8_t, 64>(signature.data(), 64));
}

// keygen prints the public key and writes a private key file, and sign uses that file. The public
// key must verify the signature, and any change to the key, the image or the signature must make
// verification fail.
TEST(ImageSigningToolTest, KeygenAndSignRoundTrip) {
    TestMachine machine;
    ASSERT_TRUE(machine.ready());
    const std::string dir = machine.workDir();
    const std::string keyFile = dir + "/release.key";
    const std::string imageFile = dir + "/bios.bin";
    const std::vector<uint8_t> image = imagebuilder::BuildDemoImage();
    WriteBytes(imageFile, image);

    const ToolRun keygen = RunImageTool("keygen " + keyFile);
    ASSERT_EQ(keygen.exitCode, 0) << keygen.output;
    ASSERT_EQ(keygen.output.size(), 65u) << keygen.output;  // 64 digits and a line break
    std::array<uint8_t, 32> publicKey{};
    ASSERT_TRUE(ParseHex(keygen.output.substr(0, 64), publicKey));
    struct stat info {};
    ASSERT_EQ(stat(keyFile.c_str(), &info), 0);
    // Only the owner may read or write the key file: mode 0600, with the type bits masked off.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const ToolRun sign = RunImageTool("sign " + keyFile + " " + imageFile);
    ASSERT_EQ(sign.exitCode, 0) << sign.output;
    // sign writes the signature beside the image under the image's name plus ".sig", as 64 raw
    // bytes.
    const std::vector<uint8_t> signature = ReadBytes(imageFile + ".sig");
    ASSERT_EQ(signature.size(), 64u);
    EXPECT_TRUE(Verifies(publicKey, image, signature));

    // Other bytes, another key, a changed signature: none verifies.
    std::vector<uint8_t> changed = image;
    // Flipping a single bit of one image byte must be enough to break the signature.
    changed[0x7E006] ^= 0x01;
    EXPECT_FALSE(Verifies(publicKey, changed, signature));
    // A key derived from a different fixed seed must not accept a signature made with the key
    // keygen wrote.
    const uint8_t otherSeed[32] = {3};
    EXPECT_FALSE(
        Verifies(imagebuilder::SigningKeyFromSeed(otherSeed)->publicKey, image, signature));
    std::vector<uint8_t> flipped = signature;
    // Flipping one bit in the last signature byte must also be refused.
    flipped[63] ^= 0x40;
    EXPECT_FALSE(Verifies(publicKey, image, flipped));

    // A second keygen never replaces the key; each keygen makes its own key.
    const ToolRun again = RunImageTool("keygen " + keyFile);
    // keygen refuses a path that already holds a key, and the file keeps its 65 bytes.
    EXPECT_NE(again.exitCode, 0);
    EXPECT_EQ(ReadBytes(keyFile).size(), 65u);
    const ToolRun other = RunImageTool("keygen " + dir + "/other.key");
    ASSERT_EQ(other.exitCode, 0);
    // Two keygen runs print different public keys, so keys do not come from a fixed seed.
    EXPECT_NE(other.output, keygen.output);

    // A key file that is not a key signs nothing.
    {
        std::ofstream bad(dir + "/bad.key");
        bad << "not a key\n";
    }
    // The old signature is removed first, so the empty read below shows that the refused sign
    // wrote no .sig file.
    std::remove((imageFile + ".sig").c_str());
    EXPECT_NE(RunImageTool("sign " + dir + "/bad.key " + imageFile).exitCode, 0);
    EXPECT_TRUE(ReadBytes(imageFile + ".sig").empty());
}

// What the program makes of the manifest sign wrote beside imageFile.
ReleaseRefusal CheckWrittenRelease(const std::array<uint8_t, 32>& publicKey,
                                   const std::string& imageFile, uint64_t nowSeconds,
                                   ReleaseManifest& manifest) {
    // Marks the image key as given and valid, so CheckSignedRelease judges the manifest's
    // signature against publicKey.
    UpdateOptions options;
    options.imageKeyGiven = 1;
    options.imageKeyValid = 1;
    std::copy(publicKey.begin(), publicKey.end(), options.imageKey);
    // Reads the three files sign wrote or used. nowSeconds is the time the check treats as now, as
    // the Expired case below shows.
    return CheckSignedRelease(options, ReadBytes(imageFile + ".manifest"),
                              ReadBytes(imageFile + ".manifest.sig"), ReadBytes(imageFile),
                              {"QN", 0u, nowSeconds}, manifest);
}

TEST(ImageSigningToolTest, SignWritesAReleaseManifestTheProgramAccepts) {
    TestMachine machine;
    ASSERT_TRUE(machine.ready());
    const std::string dir = machine.workDir();
    const std::string keyFile = dir + "/release.key";
    const std::string imageFile = dir + "/QN.bin";
    const std::vector<uint8_t> image = imagebuilder::BuildDemoImage();
    WriteBytes(imageFile, image);
    const ToolRun keygen = RunImageTool("keygen " + keyFile);
    ASSERT_EQ(keygen.exitCode, 0) << keygen.output;
    std::array<uint8_t, 32> publicKey{};
    ASSERT_TRUE(ParseHex(keygen.output.substr(0, 64), publicKey));

    // The signing time lies between before and after, which is how the default sequence is bounded
    // below.
    const uint64_t before = static_cast<uint64_t>(std::time(nullptr));
    const ToolRun sign = RunImageTool("sign " + keyFile + " " + imageFile);
    ASSERT_EQ(sign.exitCode, 0) << sign.output;
    const uint64_t after = static_cast<uint64_t>(std::time(nullptr));
    ReleaseManifest manifest;
    ASSERT_EQ(CheckWrittenRelease(publicKey, imageFile, after, manifest), ReleaseRefusal::None);
    EXPECT_STREQ(manifest.model, "QN");
    EXPECT_STREQ(manifest.version, "V3.3");
    EXPECT_STREQ(manifest.releaseDate, "07/09/01");
    EXPECT_EQ(manifest.size, image.size());
    // By default the sequence is the signing time and the manifest lasts 30 days.
    EXPECT_GE(manifest.sequence, before);
    EXPECT_LE(manifest.sequence, after);
    EXPECT_EQ(manifest.expires, manifest.sequence + 30 * 86400ull);
    // Checking at exactly the expiry time already gives Expired, so the last moment a manifest is
    // accepted is one second before expires.
    EXPECT_EQ(CheckWrittenRelease(publicKey, imageFile, manifest.expires, manifest),
              ReleaseRefusal::Expired);

    const uint64_t chosenBefore = static_cast<uint64_t>(std::time(nullptr));
    // An explicit sequence replaces the signing time, and --expires-days replaces the 30-day
    // default.
    const ToolRun chosen =
        RunImageTool("sign " + keyFile + " " + imageFile + " --sequence 42 --expires-days 2");
    ASSERT_EQ(chosen.exitCode, 0) << chosen.output;
    const uint64_t chosenAfter = static_cast<uint64_t>(std::time(nullptr));
    // The same manifest object is reused; the check fills it with what this second run wrote.
    ASSERT_EQ(CheckWrittenRelease(publicKey, imageFile, chosenAfter, manifest),
              ReleaseRefusal::None);
    EXPECT_EQ(manifest.sequence, 42u);
    // The expiry counts from the signing time of this run.
    EXPECT_GE(manifest.expires, chosenBefore + 2 * 86400);
    EXPECT_LE(manifest.expires, chosenAfter + 2 * 86400);

    // Options out of form and an image without fields a manifest states sign nothing.
    const std::vector<uint8_t> written = ReadBytes(imageFile + ".manifest");
    // Each one must exit with status 2: a missing value, a value that is not a number, 4294967296
    // (one past the largest 32-bit value), 0 days, 36501 days and an unknown option.
    for (const char* options : {"--sequence", "--sequence x", "--sequence 4294967296",
                                "--expires-days 0", "--expires-days 36501", "--channel beta"}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(RunImageTool("sign " + keyFile + " " + imageFile + " " + options).exitCode, 2);
    }
    // None of the refused runs touched the manifest written before.
    EXPECT_EQ(ReadBytes(imageFile + ".manifest"), written);
    // An all-zero image of 512 KiB has none of the fields a manifest states. sign exits with 1,
    // not the usage status 2, and leaves no manifest.
    WriteBytes(dir + "/blank.bin", std::vector<uint8_t>(0x80000, 0));
    EXPECT_EQ(RunImageTool("sign " + keyFile + " " + dir + "/blank.bin").exitCode, 1);
    EXPECT_TRUE(ReadBytes(dir + "/blank.bin.manifest").empty());
}

}  // namespace
}  // namespace tarvik::testing
