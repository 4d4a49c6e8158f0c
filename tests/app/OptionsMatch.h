/*
 * Shared by the command-line and setting-file tests: each field gets its own expectation, so one
 * run reports every field that differs, and the text and key buffers are compared over their full
 * size. SetText fills expected text buffers so that they can match under that comparison.
 */
#pragma once
// Compares two option records field by field, naming the field that differs.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/UpdateOptions.h"

namespace tarvik::testing {

inline void ExpectSameOptions(const UpdateOptions& expected, const UpdateOptions& actual) {
// The macro streams the field name into each failure message, and it is undefined right after the
// list so it stays local.
#define TARVIK_EXPECT_FIELD(name) EXPECT_EQ(expected.name, actual.name) << #name
    TARVIK_EXPECT_FIELD(showUsage);
    TARVIK_EXPECT_FIELD(autoRunPending);
    TARVIK_EXPECT_FIELD(skipAllData);
    TARVIK_EXPECT_FIELD(keepDmiData);
    TARVIK_EXPECT_FIELD(keepBuCodeData);
    TARVIK_EXPECT_FIELD(keepPasswordData);
    TARVIK_EXPECT_FIELD(keepBootBlock);
    TARVIK_EXPECT_FIELD(rebootAfterUpdate);
    TARVIK_EXPECT_FIELD(unattended);
    TARVIK_EXPECT_FIELD(loadCmosDefault);
    TARVIK_EXPECT_FIELD(checkPassword);
    TARVIK_EXPECT_FIELD(checkPower);
    TARVIK_EXPECT_FIELD(verifyReleaseDate);
    TARVIK_EXPECT_FIELD(verifyModelId);
    TARVIK_EXPECT_FIELD(verifySize);
    TARVIK_EXPECT_FIELD(verifyChecksum);
    TARVIK_EXPECT_FIELD(showLogo);
    TARVIK_EXPECT_FIELD(ftpFileGiven);
    TARVIK_EXPECT_FIELD(ftpServerGiven);
    TARVIK_EXPECT_FIELD(pollingTime);
    TARVIK_EXPECT_FIELD(startupMode);
    TARVIK_EXPECT_FIELD(unknownOption);
    TARVIK_EXPECT_FIELD(imageKeyGiven);
    TARVIK_EXPECT_FIELD(imageKeyValid);
#undef TARVIK_EXPECT_FIELD
    // Text buffers are compared over their full sizeof length, not up to the first zero, so bytes
    // after the terminator must match as well.
    EXPECT_EQ(std::string(expected.commandFileName, sizeof expected.commandFileName),
              std::string(actual.commandFileName, sizeof actual.commandFileName))
        << "commandFileName";
    EXPECT_EQ(std::string(expected.ftpFile, sizeof expected.ftpFile),
              std::string(actual.ftpFile, sizeof actual.ftpFile))
        << "ftpFile";
    EXPECT_EQ(std::string(expected.ftpServer, sizeof expected.ftpServer),
              std::string(actual.ftpServer, sizeof actual.ftpServer))
        << "ftpServer";
    // The image key is compared byte by byte across the whole array.
    EXPECT_TRUE(std::equal(std::begin(expected.imageKey), std::end(expected.imageKey),
                           std::begin(actual.imageKey)))
        << "imageKey";
}

// Puts text into a fixed text buffer of an expected record.
template <size_t N>
void SetText(char (&buffer)[N], const std::string& text) {
    // Zero-fills first, so the bytes past the text match a default record under the full-length
    // comparison.
    std::fill(buffer, buffer + N, '\0');
    // Copies at most N-1 characters, which keeps a terminator: with N of 8, "abcdefghij" keeps
    // "abcdefg".
    std::copy(text.begin(), text.begin() + std::min(text.size(), N - 1), buffer);
}

}  // namespace tarvik::testing
