// Verification of the loaded image against the ROM: every outcome with its box,
// its caption, where its line lands, and the quiet mode of the online watch.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "core/ProcessState.h"
#include "core/UpdateOptions.h"
#include "image/ReleaseDate.h"
#include "image/VerifyImage.h"
#include "machine/images/ImageBuilder.h"
#include "tests/image/ImageFixtures.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

using imagebuilder::BuildImage;
using imagebuilder::ImageSpec;

// load sets areaMask to all four bits; cases clear single bits to switch their checks off.
constexpr uint32_t kAllVerifyBits =
    kVerifySize | kVerifyModelId | kVerifyChecksum | kVerifyReleaseDate;
// The trailing tabs are part of the text, which the box must match exactly.
constexpr const char* kOlderQuestion =
    "The current BIOS is newer than your binary file\n\nAre you sure to update BIOS with the "
    "older one?\n\t\t\t\t";

// Where the outcome's status line goes: nowhere, inserted at index kTopVisible with the selection
// kept, or appended after any cause line and selected.
enum class Line { None, AtTopVisible, Appended };

struct Box {
    const char* text;
    const char* caption;
    unsigned type;
};

struct VerifyCase {
    const char* name;
    std::function<void()> setUp;  // changes the demo image, ROM, mask or options
    std::vector<int> answers;
    // Result with boxes answered from answers; quietResult is the result with QuietVerifyReporter,
    // where no box is shown and the question counts as declined.
    VerifyResult result;
    VerifyResult quietResult;
    std::optional<Box> box;
    const char* line;
    Line place;
    const char* cause = nullptr;  // the lines of cause and remedy before the box, if any
};

// The demo image (V3.3 of 07/09/01) loaded against the demo ROM (V3.1 of 03/15/01),
// with all verify bits set.
class VerifyImageTest : public ::testing::Test {
  protected:
    VerifyImageTest()
        : image_(imagebuilder::BuildDemoImage()), rom_(imagebuilder::BuildDemoRom()) {}

    void load() {
        // The info is copied but its data pointer still points at image_'s bytes, so a case
        // writing through image.data changes image_ itself.
        process.newImage = image_.info;
        process.romImage = rom_.info;
        process.areaMask = kAllVerifyBits;
    }

    void run(const VerifyCase& c, bool quiet) {
        SCOPED_TRACE(std::string(c.name) + (quiet ? " (quiet)" : ""));
        page_.resetPage();
        load();
        // setUp must run after load, since load overwrites both images and areaMask.
        c.setUp();
        if (!quiet) {
            // Answers are queued only for the interactive run; the quiet run shows no box to take
            // them.
            for (int answer : c.answers) page_.machine.desktop().answerBox(answer);
        }
        const int selection = page_.programStatus.getCurSel();
        // Records the list and selection first, so only the lines VerifyImage adds are compared.
        const std::vector<std::string> before = page_.programStatus.lines();

        QuietVerifyReporter quietReporter;
        EXPECT_EQ(quiet ? VerifyImage(quietReporter) : VerifyImage(),
                  quiet ? c.quietResult : c.result);

        const auto& boxes = page_.machine.desktop().boxes();
        if (quiet || !c.box) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].owner, &page_.page);
            EXPECT_EQ(boxes[0].text, c.box->text);
            EXPECT_EQ(boxes[0].caption, c.box->caption);
            // Compares only the button bits; icon and default-button bits may differ.
            EXPECT_EQ(boxes[0].type & platform::MB_BUTTONMASK, c.box->type);
        }
        std::vector<std::string> expected = before;
        int expectedSelection = selection;
        if (!quiet && c.place == Line::AtTopVisible) {
            expected.insert(expected.begin() + GeneralPageFixture::kTopVisible, c.line);
        } else if (!quiet && c.place == Line::Appended) {
            if (c.cause) expected.push_back(c.cause);
            expected.push_back(c.line);
            // The appended line becomes the selection, the last index of the list.
            expectedSelection = static_cast<int>(expected.size()) - 1;
        }
        EXPECT_EQ(page_.programStatus.lines(), expected);
        EXPECT_EQ(page_.programStatus.getCurSel(), expectedSelection);
    }

    GeneralPageFixture page_;
    ScannedImage image_;
    ScannedImage rom_;
};

TEST_F(VerifyImageTest, EveryOutcomeShowsItsBoxAndLine) {
    const Box sizeZero{"File size error !", "BIOS Check", platform::kMB_OK};
    const Box sizeMismatch{"File size compare error !", "BIOS Check", platform::kMB_OK};
    const Box older{kOlderQuestion, "Warning", platform::kMB_OKCANCEL};
    const Box model{"Model ID check error !", "BIOS Check", platform::kMB_OK};
    const Box checksum{"CheckSum check error !", "BIOS Check", platform::kMB_OK};
    const Box fSegment{"BIOS F-segment check error !", "BIOS Check", platform::kMB_OK};
    // References, so the setUp lambdas change process state directly.
    auto& image = process.newImage;
    auto& rom = process.romImage;
    const VerifyCase cases[] = {
        {"newer image of the same notebook passes", [] {}, {}, Passed, Passed, {}, "", Line::None},
        {"empty image, even with every check off",
         [&] {
             image.length = 0;
             // The size-zero refusal comes with every verify bit and the release-date option off.
             process.areaMask = 0;
             process.options.verifyReleaseDate = 0;
         },
         {},
         SizeError,
         SizeError,
         sizeZero,
         "File size is zero !!",
         Line::AtTopVisible},
        {"one byte more than the ROM",
         [&] { image.length += 1; },
         {},
         SizeError,
         SizeError,
         sizeMismatch,
         "File size is mismatch !!",
         Line::AtTopVisible},
        {"one byte more without the size check",
         [&] {
             image.length += 1;
             // With kVerifySize cleared, the extra byte passes.
             process.areaMask &= ~kVerifySize;
         },
         {},
         Passed,
         Passed,
         {},
         "",
         Line::None},
        {"equal release dates: OK goes on",
         [&] { rom.releaseDateNumber = image.releaseDateNumber; },
         {platform::kIDOK},
         Passed,
         ReleaseDateDeclined,
         older,
         "",
         Line::None},
        {"equal release dates: Cancel declines",
         [&] { rom.releaseDateNumber = image.releaseDateNumber; },
         {platform::kIDCANCEL},
         ReleaseDateDeclined,
         ReleaseDateDeclined,
         older,
         "",
         Line::None},
        {"older image asks even with the page's bit off while the option is on",
         [&] {
             // Swapping makes the image older than the ROM; either the page's bit or the option
             // alone is enough to ask.
             std::swap(image.releaseDateNumber, rom.releaseDateNumber);
             process.areaMask &= ~kVerifyReleaseDate;
         },
         {platform::kIDCANCEL},
         ReleaseDateDeclined,
         ReleaseDateDeclined,
         older,
         "",
         Line::None},
        {"older image asks with the option off and the page's bit on",
         [&] {
             std::swap(image.releaseDateNumber, rom.releaseDateNumber);
             process.options.verifyReleaseDate = 0;
         },
         {platform::kIDCANCEL},
         ReleaseDateDeclined,
         ReleaseDateDeclined,
         older,
         "",
         Line::None},
        {"older image passes with both off",
         [&] {
             std::swap(image.releaseDateNumber, rom.releaseDateNumber);
             // Only with both off does an older image pass without asking.
             process.options.verifyReleaseDate = 0;
             process.areaMask &= ~kVerifyReleaseDate;
         },
         {},
         Passed,
         Passed,
         {},
         "",
         Line::None},
        {"1999 image against a 2001 ROM is older",
         [&] { image.releaseDateNumber = 990101; },
         {platform::kIDCANCEL},
         ReleaseDateDeclined,
         ReleaseDateDeclined,
         older,
         "",
         Line::None},
        {"2001 image against a 1999 ROM is newer",
         [&] { rom.releaseDateNumber = 991231; },
         {},
         Passed,
         Passed,
         {},
         "",
         Line::None},
        {"image date \"-00001\" is not newer: asked",
         [&] {
             // What "-00001" reads as: not a date, so never newer, and the question is asked.
             image.releaseDateNumber = 0xFFFFFFFF;
             image.releaseDateIsDate = false;
         },
         {platform::kIDCANCEL},
         ReleaseDateDeclined,
         ReleaseDateDeclined,
         older,
         "",
         Line::None},
        {"ROM date \"-00001\" loses to a dated image",
         [&] {
             // An undated ROM loses to any dated image, so nothing is asked.
             rom.releaseDateNumber = 0xFFFFFFFF;
             rom.releaseDateIsDate = false;
         },
         {},
         Passed,
         Passed,
         {},
         "",
         Line::None},
        {"model IDs differing in case",
         [&] { std::strcpy(rom.modelId, "qN"); },
         {},
         ModelIdMismatch,
         ModelIdMismatch,
         model,
         "Model ID Mismatch !!",
         Line::Appended,
         "Model ID of the ROM: qN, of the image: QN. Load the BIOS image made for this notebook "
         "(model qN)."},
        {"model IDs differ without the model check",
         [&] {
             std::strcpy(rom.modelId, "XY");
             // The IDs differ, but with kVerifyModelId cleared that is not checked.
             process.areaMask &= ~kVerifyModelId;
         },
         {},
         Passed,
         Passed,
         {},
         "",
         Line::None},
        {"checksum 0x7401",
         [&] { image.checksum = 0x7401; },
         {},
         ChecksumError,
         ChecksumError,
         checksum,
         "CheckSum check error !!",
         Line::Appended},
        {"checksum 0x7401 without the checksum check",
         [&] {
             image.checksum = 0x7401;
             process.areaMask &= ~kVerifyChecksum;
         },
         {},
         Passed,
         Passed,
         {},
         "",
         Line::None},
        {"model ID is checked before the checksum",
         [&] {
             image.checksum = 0x7401;
             // Both checks would fail; the model ID is reported and the checksum is not.
             std::strcpy(rom.modelId, "QM");
         },
         {},
         ModelIdMismatch,
         ModelIdMismatch,
         model,
         "Model ID Mismatch !!",
         Line::Appended,
         "Model ID of the ROM: QM, of the image: QN. Load the BIOS image made for this notebook "
         "(model QM)."},
        {"no A!F0 at offset 8 of any segment, with every other check off",
         [&] {
             // Changes the byte at offset 8 of the segment at 0x70000, so no segment carries the
             // tag; with every other check off, the F-segment search alone fails.
             image.data[0x70008] = 'a';
             process.areaMask = 0;
             process.options.verifyReleaseDate = 0;
         },
         {},
         FSegmentMissing,
         FSegmentMissing,
         fSegment,
         "Can't find BIOS Signature !!",
         Line::Appended},
    };
    for (const VerifyCase& c : cases) {
        for (bool quiet : {false, true}) {
            // Every case starts from unchanged demo bytes and records.
            image_ = ScannedImage(imagebuilder::BuildDemoImage());
            run(c, quiet);
        }
    }
}

TEST_F(VerifyImageTest, AnF0TagInALastPartialSegmentPasses) {
    ImageSpec spec;
    // Seven full 0x10000-byte segments plus a partial one of 0x100 bytes.
    spec.size = 0x70100;
    spec.fSegment = 7;  // offset 8 of the partial segment that starts at 0x70000
    ScannedImage partial(BuildImage(spec));
    const VerifyCase c{"tag in the partial last segment",
                       [&] {
                           process.newImage = partial.info;
                           // Every other check off, so only the F-segment search decides.
                           process.areaMask = 0;
                           process.options.verifyReleaseDate = 0;
                       },
                       {},
                       Passed,
                       Passed,
                       {},
                       "",
                       Line::None};
    run(c, false);
}

TEST(ReleaseDateTest, DatesCompareWithACenturyWindow) {
    struct Case {
        uint32_t candidate;
        uint32_t current;
        bool newer;
    };
    // Dates are yymmdd numbers with leading zeros dropped (10709 is 010709); years 80 to 99 rank
    // below 00 to 79, so 791231 is newer than 800101, and an equal date is never newer.
    const Case cases[] = {
        {10709, 10315, true},        {10709, 10709, false},   {10315, 10709, false},
        {990101, 10709, false},      {10709, 990101, true},   {0, 991231, true},
        {991231, 0, false},          {791231, 800101, true},  {800101, 791231, false},
        {800101, 791231 + 1, false}, {999999, 791231, false}, {791231, 999999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.candidate) + " vs " + std::to_string(c.current));
        // Both sides are marked as dates, so only the window decides.
        EXPECT_EQ(IsNewerRelease({c.candidate, true}, {c.current, true}), c.newer);
    }
}

// Release characters that are not six digits ("-00001" reads as 0xFFFFFFFF)
// rank below every date on the image's side and let any date win on the ROM's.
TEST(ReleaseDateTest, WhatIsNotADateIsNeverNewerAndLosesToAnyDate) {
    struct Case {
        ReleaseStamp candidate;
        ReleaseStamp current;
        bool newer;
    };
    // An undated candidate is never newer, not even against an undated or zero current; a dated
    // candidate beats any undated current, even one with a larger number.
    const Case cases[] = {
        {{0xFFFFFFFF, false}, {10709, true}, false},
        {{0xFFFFFFFF, false}, {0, true}, false},
        {{0xFFFFFFFF, false}, {0xFFFFFFFE, false}, false},
        {{0xFFFFFFFF, false}, {0xFFFFFFFF, false}, false},
        {{107, false}, {0, false}, false},
        {{10709, true}, {0xFFFFFFFF, false}, true},
        {{0, true}, {0xFFFFFFFF, false}, true},
        {{0, true}, {0, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.candidate.yymmdd) + (c.candidate.isDate ? "" : "?") + " vs " +
                     std::to_string(c.current.yymmdd) + (c.current.isDate ? "" : "?"));
        EXPECT_EQ(IsNewerRelease(c.candidate, c.current), c.newer);
    }
}

}  // namespace
}  // namespace tarvik::testing
