/*
 * Checks the ini reader and writer of base/Profile.h against files in the test machine's work
 * directory. read() hands ReadIniString a buffer one byte larger than the size it reports and
 * fills it with '#', so a write past the given size changes that last byte, and the returned count
 * must land on a terminator. The read table runs one fixed file through the section, key and
 * trimming rules. The write tests compare the whole file afterward to show which lines were kept,
 * changed, added or refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/Profile.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

class ProfileTest : public ::testing::Test {
  protected:
    std::string path(const char* name = "test.ini") const { return machine.workDir() + "/" + name; }
    std::string contents(const char* name = "test.ini") const {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string read(const std::string& section, const std::string& key, const char* def = "dflt",
                     size_t bufferSize = 64) {
        // The extra byte at bufferSize is a guard that ReadIniString is never told about.
        std::vector<char> buffer(bufferSize + 1, '#');
        size_t count = base::ReadIniString(section, key, def, buffer.data(), bufferSize, path());
        // The count returned is the number of characters before the terminator.
        EXPECT_EQ(buffer[count], '\0');
        EXPECT_EQ(buffer[bufferSize], '#') << "wrote past the buffer";
        return std::string(buffer.data(), count);
    }

    tarvik::testing::TestMachine machine;
};

struct ReadCase {
    const char* label;
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, FindsValuesByTheUsualRules) {
    // Lines end in "\r\n"; "top" comes before any section, "[Tarvik]" appears twice, and "dup"
    // appears twice in the first block.
    machine.writeFile("test.ini",
                      "top=outside\r\n"
                      "[Tarvik]\r\n"
                      "  TarvikPath =  /home/user/tools/  \r\n"
                      "empty=\r\n"
                      "noequals\r\n"
                      "dup=first\r\n"
                      "dup=second\r\n"
                      "[ Other ]\r\n"
                      "TarvikPath=other\r\n"
                      "[Tarvik]\r\n"
                      "late=in second block\r\n");
    const ReadCase& c = GetParam();
    EXPECT_EQ(read(c.section, c.key), c.expected);
}

// A key found only in the second "[Tarvik]" block gives the default, as does a line without '=';
// an empty value gives "" rather than the default.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileReadTest,
    ::testing::Values(ReadCase{"TrimmedValue", "Tarvik", "TarvikPath", "/home/user/tools/"},
                      ReadCase{"SectionAndKeyIgnoreCase", "TARVIK", "tarvikpath",
                               "/home/user/tools/"},
                      ReadCase{"TrimmedSectionName", "other", "TarvikPath", "other"},
                      ReadCase{"EmptyValueIsNoDefault", "Tarvik", "empty", ""},
                      ReadCase{"FirstOfTwoKeys", "Tarvik", "dup", "first"},
                      ReadCase{"OnlyTheFirstSectionBlock", "Tarvik", "late", "dflt"},
                      ReadCase{"KeyBeforeAnySection", "", "top", "dflt"},
                      ReadCase{"LineWithoutEquals", "Tarvik", "noequals", "dflt"},
                      ReadCase{"MissingKey", "Tarvik", "none", "dflt"},
                      ReadCase{"MissingSection", "Nothing", "TarvikPath", "dflt"}),
    [](const ::testing::TestParamInfo<ReadCase>& caseInfo) {
        return std::string(caseInfo.param.label);
    });

TEST_F(ProfileTest, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    // The default loses its trailing blanks: "fallback  " reads as "fallback".
    EXPECT_EQ(read("Tarvik", "TarvikPath", "fallback  "), "fallback");
    EXPECT_EQ(read("Tarvik", "TarvikPath", ""), "");
}

TEST_F(ProfileTest, ResultIsCutToTheBuffer) {
    std::string longPath(70, 'd');
    machine.writeFile("test.ini", "[Tarvik]\nTarvikPath=" + longPath + "\n");
    // A 60-byte buffer holds 59 characters and the terminator; a 1-byte buffer holds only the
    // terminator.
    EXPECT_EQ(read("Tarvik", "TarvikPath", "", 60), longPath.substr(0, 59));
    EXPECT_EQ(read("Tarvik", "TarvikPath", "", 1), "");
    // The default is cut the same way: size 5 keeps "0123".
    EXPECT_EQ(read("Tarvik", "Missing", "0123456789", 5), "0123");
    char untouched = '#';
    // With size 0 nothing is written, not even a terminator, and the count is 0.
    EXPECT_EQ(base::ReadIniString("Tarvik", "TarvikPath", "", &untouched, 0, path()), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileTest, WriteCreatesTheFileAndSection) {
    ASSERT_TRUE(base::WriteIniString("Tarvik", "TarvikPath", "/tools/", path()));
    // A new file gets "\n" line endings.
    EXPECT_EQ(contents(), "[Tarvik]\nTarvikPath=/tools/\n");
    EXPECT_EQ(read("tarvik", "TARVIKPATH"), "/tools/");
}

TEST_F(ProfileTest, WriteReplacesTheKeyAndKeepsEveryOtherLine) {
    machine.writeFile("test.ini",
                      "; settings\r\n"
                      "[tarvik]\r\n"
                      "TARVIKPATH=/old/\r\n"
                      "keep=me\r\n"
                      "[Other]\r\n"
                      "TarvikPath=untouched\r\n");
    ASSERT_TRUE(base::WriteIniString("Tarvik", "TarvikPath", "/new/", path()));
    // The key is found case-insensitively in "[tarvik]"; its line is rewritten with the caller's
    // spelling "TarvikPath" but keeps its "\r\n", and the same key under [Other] is left alone.
    EXPECT_EQ(contents(),
              "; settings\r\n"
              "[tarvik]\r\n"
              "TarvikPath=/new/\r\n"
              "keep=me\r\n"
              "[Other]\r\n"
              "TarvikPath=untouched\r\n");
}

TEST_F(ProfileTest, WriteAddsANewKeyAtTheEndOfItsSection) {
    machine.writeFile("test.ini", "[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(base::WriteIniString("a", "z", "3", path()));
    ASSERT_TRUE(base::WriteIniString("C", "w", "4", path()));
    // z=3 goes right after x=1, ahead of the blank line; the missing section C is appended with
    // its key at the end of the file.
    EXPECT_EQ(contents(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n[C]\nw=4\n");
}

TEST_F(ProfileTest, WriteRefusesTextThatWouldChangeTheFileStructure) {
    machine.writeFile("test.ini", "[Tarvik]\nTarvikPath=/old/\n");
    // Each refused call would add a line or bracket, split a key from its value, or name nothing,
    // and the file stays byte for byte the same.
    EXPECT_FALSE(base::WriteIniString("Tarvik", "TarvikPath", "/a\n[Evil]\nx=1", path()));
    EXPECT_FALSE(base::WriteIniString("Tarvik", "Key=x", "v", path()));
    EXPECT_FALSE(base::WriteIniString("Tar]vik", "Key", "v", path()));
    EXPECT_FALSE(base::WriteIniString("Tarvik", "  ", "v", path()));
    EXPECT_FALSE(base::WriteIniString("", "Key", "v", path()));
    EXPECT_EQ(contents(), "[Tarvik]\nTarvikPath=/old/\n");
}

TEST_F(ProfileTest, WriteIntoAMissingDirectoryFails) {
    EXPECT_FALSE(base::WriteIniString("A", "b", "c", machine.workDir() + "/no/such/x.ini"));
}

}  // namespace
}  // namespace platform
