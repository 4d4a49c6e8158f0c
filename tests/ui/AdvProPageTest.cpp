// The Advanced page: boxes and areaMask after initialisation, activation and clicks.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "UiFixture.h"
#include "core/AreaMask.h"
#include "core/ProcessState.h"
#include "ui/AdvProPage.h"
#include "window/Controls.h"
#include "window/Input.h"
#include "window/PropertySheet.h"

namespace tarvik::testing {
namespace {

using Page = CAdvProPage;

// A sheet holding only the Advanced page: creating it runs the page's
// initialisation and then its activation, as the main window's set-up does.
class AdvancedPage : public UiFixture {
  protected:
    // Close runs before UiFixture::TearDown, so the sheet, page and parent window are destroyed
    // before the base fixture does its own cleanup.
    void TearDown() override {
        Close();
        UiFixture::TearDown();
    }

    // The sheet goes before its page, the page before the parent window.
    void Close() {
        sheet_.reset();
        page_.reset();
        parent_.reset();
    }

    // The found areas go into process.statusWord before the page exists, so the page's
    // initialisation and activation both read them. Close comes first, so tests that call Open in
    // a loop get new windows each time. An ASSERT here only leaves this helper; the calling test
    // goes on after a failure.
    void Open(uint32_t areasFound = 0) {
        Close();
        process.statusWord = areasFound;
        parent_ = std::make_unique<platform::Dialog>(102);
        ASSERT_TRUE(parent_->create());
        page_ = std::make_unique<Page>();
        sheet_ = std::make_unique<platform::PropertySheetWindow>();
        // The page is added before the sheet is created, so creating the sheet runs the page's
        // initialisation.
        sheet_->addPage(*page_);
        ASSERT_TRUE(sheet_->create(*parent_, {7, 0, 368, 240}, platform::kWS_VISIBLE, 0));
        ASSERT_TRUE(page_->exists());
    }

    // The click is posted and then delivered, so the page's handler has finished before the test
    // reads a box or the mask. A null control stops the helper, and the failure message names the
    // id.
    void Click(int id) {
        platform::Control* box = page_->control(id);
        ASSERT_NE(box, nullptr) << id;
        platform::PostClick(*box);
        DeliverPending();
    }

    // Any state other than kBST_CHECKED counts as unchecked.
    bool Checked(int id) const { return page_->checkDlgButton(id) == platform::kBST_CHECKED; }
    bool Enabled(int id) const { return page_->control(id)->isEnabled(); }

    std::unique_ptr<platform::Dialog> parent_;
    std::unique_ptr<Page> page_;
    std::unique_ptr<platform::PropertySheetWindow> sheet_;
};

// The four boxes that "Force Update All" governs; with it checked they are all unchecked and
// disabled.
constexpr int kKeepBoxes[] = {Page::kKeepDmi, Page::kKeepPassword, Page::kKeepBuCode,
                              Page::kKeepBootBlock};
// The four boxes that "Verify All" governs; with it checked they are all checked and disabled.
constexpr int kVerifyBoxes[] = {Page::kVerifySize, Page::kVerifyModelId, Page::kVerifyChecksum,
                                Page::kVerifyReleaseDate};

TEST_F(AdvancedPage, DefaultsForceUpdateAndVerifyAll) {
    Open();
    // 0x238 is the mask for default options with no area found. Later tests compare against it to
    // show that a click left the mask unchanged or restored it.
    EXPECT_EQ(process.areaMask, 0x238u);
    EXPECT_TRUE(Checked(Page::kForceUpdateAll));
    EXPECT_TRUE(Checked(Page::kVerifyAll));
    for (int id : kKeepBoxes) {
        EXPECT_FALSE(Checked(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    for (int id : kVerifyBoxes) {
        EXPECT_TRUE(Checked(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_FALSE(Checked(Page::kModuleFromNewBios));
    EXPECT_FALSE(Checked(Page::kLoadCmosDefault));
    EXPECT_TRUE(Enabled(Page::kForceUpdateAll));
    EXPECT_TRUE(Enabled(Page::kVerifyAll));
}

// Turning on a keep option unchecks "Force Update All", which makes the keep boxes available.
TEST_F(AdvancedPage, KeepDmiOptionChecksItsBoxOnly) {
    process.options.keepDmiData = 1;
    Open();
    EXPECT_FALSE(Checked(Page::kForceUpdateAll));
    EXPECT_TRUE(Checked(Page::kKeepDmi));
    EXPECT_TRUE(Enabled(Page::kKeepDmi));
    EXPECT_FALSE(Checked(Page::kKeepBuCode));
    EXPECT_TRUE(Enabled(Page::kKeepBuCode));
    EXPECT_FALSE(Enabled(Page::kKeepPassword));  // no password area found
    // This is the default mask 0x238 plus bit 0x001.
    EXPECT_EQ(process.areaMask, 0x239u);
}

// Only a DMI area is found, so there is no password area and the password box stays off even
// though skipAllData asks for every data area to be kept.
TEST_F(AdvancedPage, SkipAllDataWithoutPasswordAreaDropsThePasswordBoxOnActivation) {
    process.options.skipAllData = 1;
    Open(kFoundDmi);
    EXPECT_FALSE(Checked(Page::kKeepPassword));
    EXPECT_FALSE(Enabled(Page::kKeepPassword));
    for (int id : {Page::kKeepDmi, Page::kKeepBuCode, Page::kKeepBootBlock}) {
        EXPECT_TRUE(Checked(id)) << id;
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // Only the bits in 0x047 are compared. Against the password-area case, where all of 0x047 is
    // set, the single difference is bit 0x004.
    EXPECT_EQ(process.areaMask & 0x047u, 0x043u);
}

TEST_F(AdvancedPage, SkipAllDataWithPasswordAreaKeepsPasswordData) {
    // Each of these two found values counts as a password area.
    for (uint32_t found : {uint32_t{kFoundPassword}, uint32_t{kFoundSc}}) {
        // Open does not reset the options, so each pass resets the process and sets skipAllData
        // again.
        machine_.resetProcess();
        process.options.skipAllData = 1;
        Open(found);
        EXPECT_TRUE(Checked(Page::kKeepPassword)) << found;
        EXPECT_TRUE(Enabled(Page::kKeepPassword)) << found;
        EXPECT_EQ(process.areaMask & 0x047u, 0x047u) << found;
    }
}

// Checking "Force Update All" again must undo a keep box that was checked by hand, both on screen
// and in the mask.
TEST_F(AdvancedPage, ForceUpdateClearsABootBlockCheckedByHand) {
    Open();
    Click(Page::kForceUpdateAll);  // unchecked: the keep boxes become available
    EXPECT_FALSE(Checked(Page::kForceUpdateAll));
    EXPECT_TRUE(Enabled(Page::kKeepBootBlock));
    Click(Page::kKeepBootBlock);
    EXPECT_TRUE(Checked(Page::kKeepBootBlock));
    EXPECT_EQ(process.areaMask & kKeepBootBlock, uint32_t{kKeepBootBlock});
    Click(Page::kForceUpdateAll);
    EXPECT_FALSE(Checked(Page::kKeepBootBlock));
    EXPECT_FALSE(Enabled(Page::kKeepBootBlock));
    // The hand-set bit is gone, and the mask is back to the default exactly.
    EXPECT_EQ(process.areaMask, 0x238u);
}

// The click is still posted and delivered, so the box and the mask stay unchanged only because the
// disabled control ignores it.
TEST_F(AdvancedPage, DisabledBoxIgnoresClicks) {
    Open();
    Click(Page::kKeepDmi);
    EXPECT_FALSE(Checked(Page::kKeepDmi));
    EXPECT_EQ(process.areaMask, 0x238u);
}

// With one verify option off, "Verify All" starts unchecked. The mask is 0x038, which is the
// default 0x238 without bit 0x200.
TEST_F(AdvancedPage, VerifyAllChecksReleaseDateLeftOffByTheOptions) {
    process.options.verifyReleaseDate = 0;
    Open();
    EXPECT_FALSE(Checked(Page::kVerifyAll));
    EXPECT_TRUE(Enabled(Page::kVerifyReleaseDate));
    EXPECT_FALSE(Checked(Page::kVerifyReleaseDate));
    EXPECT_EQ(process.areaMask, 0x038u);
    // Checking "Verify All" checks and disables the release-date box and restores bit 0x200.
    Click(Page::kVerifyAll);
    EXPECT_TRUE(Checked(Page::kVerifyReleaseDate));
    EXPECT_FALSE(Enabled(Page::kVerifyReleaseDate));
    EXPECT_EQ(process.areaMask, 0x238u);
    // Unchecking "Verify All" again leaves the box checked: its option is off.
    Click(Page::kVerifyAll);
    EXPECT_TRUE(Enabled(Page::kVerifyReleaseDate));
    EXPECT_TRUE(Checked(Page::kVerifyReleaseDate));
    EXPECT_EQ(process.areaMask, 0x238u);
}

// Each case pairs a page control id with the mask bit that its box is expected to drive.
TEST_F(AdvancedPage, PlainBoxesSetAndClearTheirBits) {
    struct Case {
        int box;
        uint32_t bit;
    };
    const Case cases[] = {
        {Page::kVerifySize, kVerifySize},
        {Page::kVerifyModelId, kVerifyModelId},
        {Page::kVerifyChecksum, kVerifyChecksum},
        {Page::kVerifyReleaseDate, kVerifyReleaseDate},
        {Page::kModuleFromNewBios, kModuleFromNewBios},
        {Page::kLoadCmosDefault, kLoadCmosDefault},
        {Page::kKeepDmi, kKeepDmi},
        {Page::kKeepBuCode, kKeepBuCode},
        {Page::kKeepBootBlock, kKeepBootBlock},
    };
    Open();
    // With both master boxes unchecked, every box in the table can be clicked.
    Click(Page::kVerifyAll);       // unchecked: the verify boxes become available
    Click(Page::kForceUpdateAll);  // unchecked: the keep boxes become available
    for (const Case& c : cases) {
        // The expected state is read from the mask rather than assumed. Each box is clicked twice
        // so that it ends as it began, which keeps the cases independent of their order.
        const bool wasOn = (process.areaMask & c.bit) != 0;
        Click(c.box);
        EXPECT_EQ((process.areaMask & c.bit) != 0, !wasOn) << c.box;
        EXPECT_EQ(Checked(c.box), !wasOn) << c.box;
        Click(c.box);
        EXPECT_EQ((process.areaMask & c.bit) != 0, wasOn) << c.box;
    }
}

// A password box is only available when a password area is found and "Force Update All" is
// unchecked.
TEST_F(AdvancedPage, PasswordBoxWithAreaFollowsItsClicks) {
    Open(kFoundPassword);
    Click(Page::kForceUpdateAll);
    ASSERT_TRUE(Enabled(Page::kKeepPassword));
    Click(Page::kKeepPassword);
    EXPECT_EQ(process.areaMask & kKeepPassword, uint32_t{kKeepPassword});
}

TEST_F(AdvancedPage, UncheckingReleaseDateClearsItsBit) {
    process.options.verifyModelId = 0;  // "Verify All" starts unchecked, boxes enabled
    Open();
    ASSERT_TRUE(Checked(Page::kVerifyReleaseDate));
    // The box starts checked, so this click unchecks it.
    Click(Page::kVerifyReleaseDate);
    EXPECT_EQ(process.areaMask & kVerifyReleaseDate, 0u);
    EXPECT_EQ(process.options.verifyReleaseDate, 1);  // the options are never written
}

// Every combination of the ten options the page reads, with and without a
// password area: the page leaves the mask the start-up derivation describes.
TEST_F(AdvancedPage, AgreesWithDeriveAreaMaskForEveryOptionCombination) {
    // Four area situations: none, DMI with BU code, a password area, and the other area that also
    // counts as a password area.
    const uint32_t foundCases[] = {0, kFoundDmi | kFoundBuCode, kFoundPassword, kFoundSc};
    for (uint32_t found : foundCases) {
        // 1024 combinations for each area case, so the page is opened 4096 times.
        for (uint32_t bits = 0; bits < (1u << 10); ++bits) {
            // The process is reset for every combination so that options and mask bits from the
            // previous pass cannot leak into this one.
            machine_.resetProcess();
            UpdateOptions& o = process.options;
            int32_t* const fields[] = {&o.skipAllData,      &o.keepDmiData,    &o.keepBuCodeData,
                                       &o.keepPasswordData, &o.keepBootBlock,  &o.verifySize,
                                       &o.verifyModelId,    &o.verifyChecksum, &o.verifyReleaseDate,
                                       &o.loadCmosDefault};
            // Bit i of bits sets option i. For example, bits = 5 (binary 101) turns on skipAllData
            // and keepBuCodeData and leaves keepDmiData off.
            for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = (bits >> i) & 1;
            // The options are copied before Open, so the expected mask is derived from the options
            // as they were set.
            const UpdateOptions options = o;
            Open(found);
            // The expectation applies the password-area rule on top of the mask that
            // DeriveAreaMask gives for these options and found areas.
            const uint32_t expected = ApplyPasswordAreaRule(DeriveAreaMask(options, found), found);
            // ASSERT stops at the first mismatch, and the message gives the combination and area
            // case that failed.
            ASSERT_EQ(process.areaMask, expected) << "options " << bits << " found " << found;
        }
    }
}

}  // namespace
}  // namespace tarvik::testing
