// LOAD BIOS BINARY FILE with an image key: the file's signature beside it and
// its signed release manifest must verify before anything is scanned; a
// refused file leaves the loaded image. The image then verifies as a signed
// release: other models and downgrades are refused whatever the options say,
// a downgrade only after the user said Yes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "image/LoadBiosImage.h"
#include "image/ReleaseSequence.h"
#include "image/VerifyImage.h"
#include "machine/images/ImageBuilder.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/SignedReleaseFixtures.h"
#include "tools/imagebuilder/ImageSigning.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// 0x80000 is 524288 bytes, the length setRom gives the ROM image.
constexpr uint32_t kRomSize = 0x80000;
// Expiry, in Unix seconds, of every manifest releaseOf signs;
// ReleaseManifestDecidesWhetherTheFileGetsIn sets its clock to 1'700'000'000, below it, so these
// releases have not expired there.
constexpr uint64_t kExpires = 1'800'000'000;

template <typename Bytes>
std::string AsText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Each test starts with the demo ROM scanned as the ROM image and one fixed key pair; the demo
// image is the newer file the tests load.
class SignedLoadTest : public ::testing::Test {
  protected:
    SignedLoadTest() {
        demo_ = imagebuilder::BuildDemoImage();
        rom_ = imagebuilder::BuildDemoRom();
        setRom();
        // A fixed seed gives the same key pair on each run, so signatures made by publish verify
        // against the key useKey installs.
        const uint8_t seed[32] = {7, 1, 2, 3};
        key_ = *imagebuilder::SigningKeyFromSeed(seed);
    }

    // The ROM holds the demo ROM (model QN, 03/15/01).
    void setRom() {
        // romImage points into rom_ rather than copying it, so rom_ must outlive the scan; the
        // loops call setRom again after each resetPage.
        process.romImage.data = rom_.data();
        process.romImage.length = kRomSize;
        ScanBiosImage(process.romImage);
    }
    // Writes name, its signature and, when given, its manifest and the manifest's signature.
    void publish(const std::string& name, const std::vector<uint8_t>& bytes,
                 const std::optional<SignedManifest>& manifest) {
        page_.machine.writeFile(name, AsText(bytes));
        page_.machine.writeFile(name + ".sig", AsText(imagebuilder::SignBytes(key_, bytes)));
        // Without a manifest only the file and its signature are written, which the loader reports
        // as "Release manifest not found !".
        if (!manifest) return;
        page_.machine.writeFile(name + ".manifest", AsText(manifest->text));
        page_.machine.writeFile(name + ".manifest.sig", AsText(manifest->signature));
    }
    // Publishes name and loads it with LOAD BIOS BINARY FILE.
    void loadPublished(const std::string& name, const std::vector<uint8_t>& bytes,
                       const std::optional<SignedManifest>& manifest) {
        publish(name, bytes, manifest);
        // Queues name as the answer of the file dialog LoadBiosImage opens.
        page_.dialog.answer(name);
        LoadBiosImage();
    }
    SignedManifest releaseOf(const std::vector<uint8_t>& bytes, uint32_t sequence = 10) const {
        // Sequence 10 by default, the value the tests store as last accepted; an equal sequence is
        // accepted, so releaseOf passes the sequence check.
        return SignManifest(key_, ManifestFor(bytes, sequence, kExpires));
    }

    void useKey(const imagebuilder::SigningKey& key) {
        // Both flags are needed: with imageKeyValid 0, MalformedKeyRefusesEveryFile shows every
        // file is refused.
        process.options.imageKeyGiven = 1;
        process.options.imageKeyValid = 1;
        std::copy(key.publicKey.begin(), key.publicKey.end(), process.options.imageKey);
    }
    // Loads the ROM's image from a signed file, as the image loaded before.
    void loadSignedRomImage() {
        // Loads the ROM's own bytes, properly signed, as the image already loaded, so a refused
        // file can be checked to leave these bytes and version V3.1 in place.
        publish("old.bin", rom_, releaseOf(rom_));
        page_.dialog.answer("old.bin");
        LoadBiosImage();
        ASSERT_EQ(process.newImage.version, "V3.1");
        // Drops the boxes of this load so each case counts only the boxes of its own load.
        page_.machine.desktop().clearRecords();
    }
    std::vector<uint8_t> newImageBytes() const {
        return {process.newImage.data, process.newImage.data + process.newImage.length};
    }

    GeneralPageFixture page_;
    std::vector<uint8_t> demo_;
    std::vector<uint8_t> rom_;
    imagebuilder::SigningKey key_;
};

TEST_F(SignedLoadTest, OnlyAGoodSignatureLetsTheFileIn) {
    const uint8_t otherSeed[32] = {9};
    const imagebuilder::SigningKey otherKey = *imagebuilder::SigningKeyFromSeed(otherSeed);
    const std::string good = AsText(imagebuilder::SignBytes(key_, demo_));
    std::string flipped = good;
    // Flipping one bit of one byte keeps the length but breaks the signature.
    flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
    struct Case {
        const char* name;
        std::optional<std::string> signature;  // none: no .sig file
        const char* refusal;                   // null: loaded
    };
    const Case cases[] = {
        {"unsigned", std::nullopt, "Signature file not found !"},
        {"badly signed", flipped, "Signature check error !"},
        {"signed for other bytes", AsText(imagebuilder::SignBytes(key_, rom_)),
         "Signature check error !"},
        {"signed with another key", AsText(imagebuilder::SignBytes(otherKey, demo_)),
         "Signature check error !"},
        {"truncated signature", good.substr(0, 63), "Signature check error !"},
        {"signature with a byte more", good + "x", "Signature check error !"},
        {"empty signature file", std::string(), "Signature check error !"},
        {"good", good, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds page, ROM, key and earlier image, so a file loaded or refused in one
        // case cannot change the next.
        page_.resetPage();
        setRom();
        useKey(key_);
        loadSignedRomImage();
        // The case's index in the array gives each case its own file name, so no case reads files
        // left by an earlier one.
        const std::string name = std::string("new-") + std::to_string(&c - cases) + ".bin";
        // publish writes a good signature and manifest; the case then replaces or deletes only the
        // .sig file, so the file signature alone decides.
        publish(name, demo_, releaseOf(demo_));
        if (c.signature) {
            page_.machine.writeFile(name + ".sig", *c.signature);
        } else {
            // Deleting the file gives "not found", unlike the empty signature file, which is read
            // and fails the check.
            std::remove((page_.machine.workDir() + "/" + name + ".sig").c_str());
        }
        page_.dialog.answer(name);
        LoadBiosImage();

        const auto& boxes = page_.machine.desktop().boxes();
        if (c.refusal == nullptr) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(newImageBytes(), demo_);
            EXPECT_EQ(process.newImage.version, "V3.3");
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.refusal);
        EXPECT_EQ(boxes[0].caption, "BIOS Check");
        EXPECT_EQ(boxes[0].owner, &page_.page);
        // The image loaded before stays, bytes and fields.
        EXPECT_EQ(newImageBytes(), rom_);
        EXPECT_EQ(process.newImage.version, "V3.1");
        // A refusal adds this line to the status list, whichever refusal box was shown.
        EXPECT_EQ(page_.programStatus.lines().back(), "BIOS signature is not accepted !!");
        // The new-BIOS info panel must not show the refused file's version.
        EXPECT_NE(page_.newBiosInfo.getText(1), "BIOS Version   : V3.3");
    }
}

TEST_F(SignedLoadTest, MalformedKeyRefusesEveryFile) {
    page_.machine.writeFile("new.bin", AsText(demo_));
    page_.machine.writeFile("new.bin.sig", AsText(imagebuilder::SignBytes(key_, demo_)));
    process.options.imageKeyGiven = 1;
    // A key given but marked invalid refuses even a correct signature made with key_.
    process.options.imageKeyValid = 0;
    page_.dialog.answer("new.bin");
    LoadBiosImage();
    ASSERT_EQ(page_.machine.desktop().boxes().size(), 1u);
    EXPECT_EQ(page_.machine.desktop().boxes()[0].text, "Signature check error !");
    // Nothing was loaded before in this test, so a refusal leaves the image empty.
    EXPECT_EQ(process.newImage.length, 0u);
}

TEST_F(SignedLoadTest, WithoutAKeyAndForTheProgramsOwnFileNothingChanges) {
    page_.machine.writeFile("new.bin", AsText(demo_));
    page_.dialog.answer("new.bin");
    LoadBiosImage();  // no key: no signature asked
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
    EXPECT_EQ(newImageBytes(), demo_);
    // Without a key no manifest is read, so no release is recorded.
    EXPECT_FALSE(process.newImageRelease.present);

    // The automatic run reads the program's own package: it carries no signature.
    page_.resetPage();
    setRom();
    useKey(key_);
    // With autoRunPending set and ownImageFileName naming the program file, LoadBiosImage reads
    // that file without the dialog and asks for no signature even with a key in use.
    process.ownImageFileName = "Tarvik.exe";
    process.options.autoRunPending = 1;
    // The image bytes follow a line of text in the package; the loaded image must equal rom_
    // exactly, without that leading text.
    page_.machine.writeFile("Tarvik.exe", "MZ program QUILLMAR\r\n" + AsText(rom_));
    LoadBiosImage();
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
    EXPECT_EQ(newImageBytes(), rom_);
    EXPECT_FALSE(process.newImageRelease.present);
}

// An image of the demo model with its own version and release date.
std::vector<uint8_t> DatedImage(const std::string& version, const std::string& yymmdd,
                                const std::string& releaseDate, const std::string& model = "QN") {
    // Starts from the demo spec and changes only version, serial and release date, so everything
    // else matches the demo image.
    imagebuilder::ImageSpec spec = imagebuilder::DemoImageSpec();
    spec.version = version;
    spec.serial = imagebuilder::SerialText(model, yymmdd);
    spec.releaseDate = releaseDate;
    return imagebuilder::BuildImage(spec);
}

// With the verify options off, only the manifest decides: the last sequence
// programmed here is 10, the clock reads kNow.
TEST_F(SignedLoadTest, ReleaseManifestDecidesWhetherTheFileGetsIn) {
    // The clock reads kNow; a good manifest expires one second later, and one expiring at exactly
    // kNow counts as expired.
    constexpr uint64_t kNow = 1'700'000'000;
    const uint8_t otherSeed[32] = {9};
    const imagebuilder::SigningKey otherKey = *imagebuilder::SigningKeyFromSeed(otherSeed);
    const ReleaseManifest good = ManifestFor(demo_, 10, kNow + 1);
    ReleaseManifest otherModel = good;
    // Copying three characters takes the terminator of "XY" too.
    std::copy_n("XY", 3, otherModel.model);
    ReleaseManifest otherBytes = ManifestFor(rom_, 10, kNow + 1);
    ReleaseManifest otherSize = good;
    // One byte short of the file's real size, with the digest still that of the file.
    otherSize.size -= 1;
    ReleaseManifest replayed = good;
    replayed.sequence = 9;
    ReleaseManifest later = good;
    later.sequence = 11;
    ReleaseManifest expired = good;
    expired.expires = kNow;
    SignedManifest changed = SignManifest(key_, good);
    // The text ends in a line feed, so size - 2 is the last digit of expires; flipping its low bit
    // changes the value without a new signature.
    changed.text[changed.text.size() - 2] ^= 0x01;  // a digit of the expiry
    SignedManifest unsigned_ = SignManifest(key_, good);
    unsigned_.signature.clear();
    struct Case {
        const char* name;
        std::optional<SignedManifest> manifest;
        const char* refusal;  // null: loaded
        uint32_t sequence = 0;
    };
    // Each case differs from good in one field or in its signature; sequence 9 is refused against
    // the stored 10, while 10 and 11 load and are recorded.
    const Case cases[] = {
        {"no manifest", std::nullopt, "Release manifest not found !"},
        {"empty manifest signature", unsigned_, "Release manifest signature error !"},
        {"manifest changed after signing", changed, "Release manifest signature error !"},
        {"manifest signed with another key", SignManifest(otherKey, good),
         "Release manifest signature error !"},
        {"manifest of other bytes", SignManifest(key_, otherBytes),
         "Release manifest does not match the file !"},
        {"manifest of another size", SignManifest(key_, otherSize),
         "Release manifest does not match the file !"},
        {"another model", SignManifest(key_, otherModel),
         "Release manifest is for another model !"},
        {"lower sequence", SignManifest(key_, replayed),
         "Release manifest is older than the last one accepted !"},
        {"expired", SignManifest(key_, expired), "Release manifest has expired !"},
        {"same sequence", SignManifest(key_, good), nullptr, 10},
        {"higher sequence", SignManifest(key_, later), nullptr, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_.resetPage();
        setRom();
        useKey(key_);
        // Both verify options are off, so the manifest alone decides whether the file loads.
        process.options.verifyModelId = 0;
        process.options.verifyReleaseDate = 0;
        // Stores 10 as the last accepted sequence; if this failed, the sequence cases would test
        // nothing.
        ASSERT_TRUE(StoreAcceptedSequence(10));
        page_.machine.clock().setUnixSeconds(kNow);
        loadPublished("new-" + std::to_string(&c - cases) + ".bin", demo_, c.manifest);
        const auto& boxes = page_.machine.desktop().boxes();
        if (c.refusal == nullptr) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(newImageBytes(), demo_);
            ASSERT_TRUE(process.newImageRelease.present);
            EXPECT_EQ(process.newImageRelease.manifest.sequence, c.sequence);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.refusal);
        EXPECT_EQ(boxes[0].caption, "BIOS Check");
        // Nothing was loaded before in this test, so a refused file leaves the image empty and no
        // release recorded.
        EXPECT_EQ(process.newImage.length, 0u);
        EXPECT_FALSE(process.newImageRelease.present);
        EXPECT_EQ(page_.programStatus.lines().back(), "BIOS signature is not accepted !!");
    }
}

// The stand-in's registry file (the Windows build uses the real registry).
#ifndef _WIN32
TEST_F(SignedLoadTest, UnreadableSequenceAcceptsNoRelease) {
    useKey(key_);
    // Makes the stored sequence unreadable; a release is then refused even though file, signature
    // and manifest are good.
    page_.machine.writeFile(page_.machine.machineDir() + "/registry.reg", "not a registry");
    publish("new.bin", demo_, releaseOf(demo_));
    page_.dialog.answer("new.bin");
    LoadBiosImage();
    ASSERT_EQ(page_.machine.desktop().boxes().size(), 1u);
    EXPECT_EQ(page_.machine.desktop().boxes()[0].text, "Release sequence cannot be read !");
    EXPECT_EQ(process.newImage.length, 0u);
}
#endif

// A loaded signed release verifies with the model ID check on and refuses a
// downgrade unless the user says Yes, with every verify option off.
TEST_F(SignedLoadTest, SignedReleaseVerifiesWhateverTheOptionsSay) {
    // Yes and No with No as the default button, so the default answer declines the downgrade.
    constexpr unsigned kDowngradeBox =
        platform::kMB_YESNO | platform::kMB_ICONEXCLAMATION | platform::kMB_DEFBUTTON2;
    const char* kDowngrade =
        "The signed BIOS release is older than the current BIOS.\n\n"
        "Do you want to downgrade the BIOS?";
    // Same model as the ROM, with an earlier release date, so loading it is a downgrade.
    const std::vector<uint8_t> older = DatedImage("V3.0", "010101", "01/01/01");
    const std::vector<uint8_t> otherModel = DatedImage("V3.4", "010801", "08/01/01", "XY");
    // A manifest of otherModel's own bytes that names model QN, so the manifest's model matches
    // and only the image's model ID shows the mismatch.
    ReleaseManifest statesDemoModel = ManifestFor(otherModel, 10, kExpires);
    std::copy_n("QN", 3, statesDemoModel.model);
    ReleaseManifest otherDate = ManifestFor(demo_, 10, kExpires);
    // A manifest that differs from the image only in its release date; the load accepts it, and
    // VerifyImage refuses it with the mismatch box.
    std::copy_n("07/10/01", 9, otherDate.releaseDate);
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        SignedManifest manifest;
        std::optional<int> answer;  // to the box; none: its default
        bool quiet;
        VerifyResult result;
        const char* box;  // null: none shown
    };
    const Case cases[] = {
        {"older, default answer", older, releaseOf(older), std::nullopt, false, ReleaseDateDeclined,
         kDowngrade},
        {"older, No", older, releaseOf(older), platform::kIDNO, false, ReleaseDateDeclined,
         kDowngrade},
        {"older, Yes", older, releaseOf(older), platform::kIDYES, false, Passed, kDowngrade},
        {"older, quietly", older, releaseOf(older), std::nullopt, true, ReleaseDateDeclined,
         nullptr},
        {"same release as the ROM", rom_, releaseOf(rom_), std::nullopt, false, Passed, nullptr},
        {"newer", demo_, releaseOf(demo_), std::nullopt, true, Passed, nullptr},
        {"image of another model", otherModel, SignManifest(key_, statesDemoModel), std::nullopt,
         false, ModelIdMismatch, "Model ID check error !"},
        {"manifest of another date", demo_, SignManifest(key_, otherDate), std::nullopt, false,
         ReleaseDateDeclined, "Release manifest does not match the file !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_.resetPage();
        setRom();
        useKey(key_);
        // With verifyReleaseDate 0 and areaMask 0 every verify option is off; the signed release
        // still checks model ID and downgrade.
        process.options.verifyReleaseDate = 0;
        process.areaMask = 0;  // no verify bit
        loadPublished("new-" + std::to_string(&c - cases) + ".bin", c.image, c.manifest);
        ASSERT_TRUE(process.newImageRelease.present);
        // Drops the load's records so only the boxes VerifyImage shows are counted.
        page_.machine.desktop().clearRecords();
        // Queues the reply to the next box; with none queued the box returns its default, No.
        if (c.answer) page_.machine.desktop().answerBox(*c.answer);
        // A quiet check shows no box and declines the downgrade without asking.
        process.quietCheck = c.quiet ? 1 : 0;

        EXPECT_EQ(VerifyImage(), c.result);
        const auto& boxes = page_.machine.desktop().boxes();
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);  // after Yes no second question
        EXPECT_EQ(boxes[0].text, c.box);
        // Compares pointers, which works because the downgrade cases hold kDowngrade itself.
        if (c.box == kDowngrade) {
            EXPECT_EQ(boxes[0].caption, "Warning");
            EXPECT_EQ(boxes[0].type, kDowngradeBox);
        }
    }
    // With the release-date option on, Yes to the downgrade asks nothing more.
    page_.resetPage();
    // verifyReleaseDate is not cleared here, unlike in the cases above.
    setRom();
    useKey(key_);
    loadPublished("older.bin", older, releaseOf(older));
    page_.machine.desktop().clearRecords();
    page_.machine.desktop().answerBox(platform::kIDYES);
    EXPECT_EQ(VerifyImage(), Passed);
    // Only the downgrade box is shown: after Yes, the option's own older-image question is not
    // asked.
    EXPECT_EQ(page_.machine.desktop().boxes().size(), 1u);
}

}  // namespace
}  // namespace tarvik::testing
