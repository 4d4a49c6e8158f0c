// Backup names come from texts inside the ROM: whatever those hold, the name
// stays one plain file name inside the backup folder.

#include <gtest/gtest.h>

#include <string>

#include "update/RomBackup.h"

namespace tarvik {
namespace {

// The expected names give the rules: slashes and dots are dropped from the date ("03/15/01"
// becomes 031501), a model with nothing usable becomes "unknown", an empty date becomes "nodate",
// the checksum is written as four lowercase hex digits, a date is cut to eight characters, and an
// attempt above 1 adds "-N".
TEST(BackupName, MadeOfModelDateAndChecksumOnly) {
    struct Case {
        const char* name;
        const char* model;  // up to two characters
        std::string releaseDate;
        uint16_t checksum;
        unsigned attempt;
        const char* expected;
    };
    const Case cases[] = {
        {"demo ROM", "QN", "03/15/01", 0x3100, 1, "QN-031501-3100.bin"},
        {"second name", "QN", "03/15/01", 0x3100, 2, "QN-031501-3100-2.bin"},
        {"path in the date", "QN", "../../etc/x", 0x0001, 1, "QN-etcx-0001.bin"},
        {"separators in the model", "/.", "01/02/03", 0xBEEF, 1, "unknown-010203-beef.bin"},
        {"no texts", "", "", 0, 1, "unknown-nodate-0000.bin"},
        {"a long date is cut", "QN", std::string(220, 'x'), 0x0002, 1, "QN-xxxxxxxx-0002.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiosImageInfo rom;
        // snprintf cuts the model to the modelId field and always ends it with a zero.
        std::snprintf(rom.modelId, sizeof rom.modelId, "%s", c.model);
        rom.releaseDate = c.releaseDate;
        rom.checksum = c.checksum;
        EXPECT_EQ(BackupFileName(rom, c.attempt), c.expected);
    }
}

// The time "2026-12-17T23:15:00Z" gives 20261217-231500. A model holding a control byte or slash
// becomes "unknown", an empty time becomes "notime", and attempt 3 adds "-3".
TEST(BackupName, TornCopyIsNamedFromValidatedPartsOnly) {
    struct Case {
        const char* name;
        std::string model;
        const char* time;
        unsigned attempt;
        const char* expected;
    };
    const Case cases[] = {
        {"known model", "QN", "2026-12-17T23:15:00Z", 1, "torn-QN-20261217-231500.bin"},
        {"second name", "QN", "2026-12-17T23:15:00Z", 3, "torn-QN-20261217-231500-3.bin"},
        {"model of torn bytes", "\x01/", "2026-12-17T23:15:00Z", 1,
         "torn-unknown-20261217-231500.bin"},
        {"no time", "QN", "", 1, "torn-QN-notime.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TornCopyFileName(c.model, c.time, c.attempt), c.expected);
    }
}

}  // namespace
}  // namespace tarvik
