// A signed release's sequence is kept only once the ROM holds the release:
// after the read-back verified it, never after a cancelled or failed run, and
// never lowered.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "image/ReleaseSequence.h"
#include "machine/images/ImageBuilder.h"
#include "tests/support/SignedReleaseFixtures.h"
#include "tests/update/run/RunPage.h"
#include "update/ProgramRun.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::RunPage;

TEST(SignedRun, SequenceIsKeptAfterAVerifiedProgrammingOnly) {
    const std::vector<uint8_t> rom = imagebuilder::BuildImage(testing::RomWithAreasSpec());
    const std::vector<uint8_t> image = imagebuilder::BuildImage(testing::ImageWithAreasSpec());
    struct Case {
        const char* name;
        uint32_t sequence;   // of the loaded release
        const char* faults;  // of the notebook
        std::optional<int> confirmation;
        uint32_t kept;  // the sequence stored afterwards
        bool programmed;
    };
    const Case cases[] = {
        {"programmed and verified", 12, "", std::nullopt, 12, true},
        {"cancelled at the confirmation", 12, "", platform::kIDCANCEL, 10, false},
        {"programming fails", 12, "program", std::nullopt, 10, false},
        {"read-back differs", 12, "program_stale", std::nullopt, 10, false},
        {"same sequence", 10, "", std::nullopt, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(testing::kRoutes[0]);
        ASSERT_TRUE(run.installRom(rom));
        process.areaMask = 0;
        run.loadImage(image);
        ASSERT_TRUE(StoreAcceptedSequence(10));
        // As LOAD or the watch leave it after accepting the release.
        process.newImageRelease.present = true;
        process.newImageRelease.manifest = testing::ManifestFor(image, c.sequence, UINT64_MAX);
        ASSERT_EQ(std::string(process.newImageRelease.manifest.model), "QN");
        run.notebook.setFaults(c.faults);
        if (c.confirmation) run.desktop().answerBox(*c.confirmation);
        run.programAnsweringSuccess();

        EXPECT_EQ(LastAcceptedSequence(), c.kept);
        EXPECT_EQ(run.statusLines().back() == "Program BIOS OK !!!!!!", c.programmed);
        // A programmed release is dropped with its image; another stays loaded.
        EXPECT_EQ(process.newImageRelease.present, !c.programmed);
    }
}

TEST(SignedRun, StoredSequenceIsNeverLowered) {
    RunPage run(testing::kRoutes[0]);
    EXPECT_EQ(LastAcceptedSequence(), 0u);  // none stored yet
    ASSERT_TRUE(StoreAcceptedSequence(12));
    ASSERT_TRUE(StoreAcceptedSequence(11));
    EXPECT_EQ(LastAcceptedSequence(), 12u);
    ASSERT_TRUE(StoreAcceptedSequence(4'000'000'000u));
    EXPECT_EQ(LastAcceptedSequence(), 4'000'000'000u);
}

}  // namespace
}  // namespace tarvik
