// LOAD BIOS BINARY FILE with an image key: the file's signature beside it must
// verify before anything is scanned; a refused file leaves the loaded image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "image/LoadBiosImage.h"
#include "machine/images/ImageBuilder.h"
#include "platform/window/MessageBox.h"
#include "tests/image/ImageFixtures.h"
#include "tools/imagebuilder/ImageSigning.h"

namespace tarvik::testing {
namespace {

constexpr uint32_t kRomSize = 0x80000;

template <typename Bytes>
std::string AsText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

class SignedLoadTest : public ::testing::Test {
  protected:
    SignedLoadTest() {
        process.romImage.length = kRomSize;
        demo_ = imagebuilder::BuildDemoImage();
        rom_ = imagebuilder::BuildDemoRom();
        const uint8_t seed[32] = {7, 1, 2, 3};
        key_ = *imagebuilder::SigningKeyFromSeed(seed);
    }

    void useKey(const imagebuilder::SigningKey& key) {
        process.options.imageKeyGiven = 1;
        process.options.imageKeyValid = 1;
        std::copy(key.publicKey.begin(), key.publicKey.end(), process.options.imageKey);
    }
    // Loads the ROM's image from a signed file, as the image loaded before.
    void loadSignedRomImage() {
        page_.machine.writeFile("old.bin", AsText(rom_));
        page_.machine.writeFile("old.bin.sig", AsText(imagebuilder::SignBytes(key_, rom_)));
        page_.dialog.answer("old.bin");
        LoadBiosImage();
        ASSERT_EQ(process.newImage.version, "V3.1");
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
        page_.resetPage();
        process.romImage.length = kRomSize;
        useKey(key_);
        loadSignedRomImage();
        const std::string name = std::string("new-") + std::to_string(&c - cases) + ".bin";
        page_.machine.writeFile(name, AsText(demo_));
        if (c.signature) page_.machine.writeFile(name + ".sig", *c.signature);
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
        EXPECT_EQ(page_.programStatus.lines().back(), "BIOS signature is not accepted !!");
        EXPECT_NE(page_.newBiosInfo.getText(1), "BIOS Version   : V3.3");
    }
}

TEST_F(SignedLoadTest, MalformedKeyRefusesEveryFile) {
    page_.machine.writeFile("new.bin", AsText(demo_));
    page_.machine.writeFile("new.bin.sig", AsText(imagebuilder::SignBytes(key_, demo_)));
    process.options.imageKeyGiven = 1;
    process.options.imageKeyValid = 0;
    page_.dialog.answer("new.bin");
    LoadBiosImage();
    ASSERT_EQ(page_.machine.desktop().boxes().size(), 1u);
    EXPECT_EQ(page_.machine.desktop().boxes()[0].text, "Signature check error !");
    EXPECT_EQ(process.newImage.length, 0u);
}

TEST_F(SignedLoadTest, WithoutAKeyAndForTheProgramsOwnFileNothingChanges) {
    page_.machine.writeFile("new.bin", AsText(demo_));
    page_.dialog.answer("new.bin");
    LoadBiosImage();  // no key: no signature asked
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
    EXPECT_EQ(newImageBytes(), demo_);

    // The automatic run reads the program's own package: it carries no signature.
    page_.resetPage();
    process.romImage.length = kRomSize;
    useKey(key_);
    process.ownImageFileName = "Tarvik.exe";
    process.options.autoRunPending = 1;
    page_.machine.writeFile("Tarvik.exe", "MZ program QUILLMAR\r\n" + AsText(rom_));
    LoadBiosImage();
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
    EXPECT_EQ(newImageBytes(), rom_);
}

}  // namespace
}  // namespace tarvik::testing
