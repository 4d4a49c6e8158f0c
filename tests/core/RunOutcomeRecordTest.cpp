/*
 * Checks how RunOutcomeRecord folds the outcomes noted for a series of runs into one result. The
 * empty record reports Done. A NothingChanged run after an earlier one does not alter the result.
 * Otherwise the latest run that reached the flash decides, e.g. {Done, RomMayHaveChanged} gives
 * RomMayHaveChanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/RunOutcomeRecord.h"

namespace tarvik {
namespace {

struct OutcomeCase {
    const char* name;
    std::vector<RunOutcome> runs;
    RunOutcome outcome;
};

TEST(RunOutcomeRecord, TheRunsThatReachedTheFlashDecide) {
    using enum RunOutcome;
    const OutcomeCase cases[] = {
        {"no run", {}, Done},
        {"one run changed nothing", {NothingChanged}, NothingChanged},
        {"verified", {Done}, Done},
        {"not verified", {RomMayHaveChanged}, RomMayHaveChanged},
        {"verified, then a cancel", {Done, NothingChanged}, Done},
        {"unverified, then a cancel", {RomMayHaveChanged, NothingChanged}, RomMayHaveChanged},
        {"unverified, then verified", {RomMayHaveChanged, Done}, Done},
        {"verified, then unverified", {Done, RomMayHaveChanged}, RomMayHaveChanged},
        {"cancel, then verified", {NothingChanged, Done}, Done},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case keeps earlier cases' notes out of the result.
        RunOutcomeRecord record;
        for (RunOutcome run : c.runs) record.note(run);
        EXPECT_EQ(record.outcome(), c.outcome);
    }
}

}  // namespace
}  // namespace tarvik
