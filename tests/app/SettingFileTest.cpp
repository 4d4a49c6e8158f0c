/*
 * Checks how ApplySettingData reads setting text: items lie between '#' marks, text between ';'
 * marks is a comment, other text is skipped, and later items override earlier ones. The switch
 * table is checked against the documented list and against the command-line options it repeats.
 * Each switch is tried with exact and near-miss values. A table of item cases covers polling time,
 * the FTP values, the length limits and the rule that an item fitting no rule clears ftpFileGiven.
 * Fixture tests then run readSettingFile on real files: a missing file, the 65536-byte read limit,
 * a directory with the file's name, and the list of ignored items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "OptionsMatch.h"
#include "app/CommandLine.h"
#include "app/SettingFile.h"
#include "app/SettingSwitches.h"
#include "core/ProcessState.h"

namespace tarvik::testing {
namespace {

// Hands the text to ApplySettingData as raw bytes, like content read from the file.
void Apply(const std::string& text, UpdateOptions& options) {
    ApplySettingData(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                     options);
}

// The switches the setting file documents (README.md).
constexpr std::string_view kDocumentedSwitches[] = {
    "KEEPDMIDATA",   "KEEPBUCODEDATA", "KEEPPASSWORD", "KEEPBOOTBLOCK",     "REBOOT",
    "LOADCMOS",      "CHECKPASSWORD",  "CHECKPOWER",   "VERIFYRELEASEDATE", "VERIFYSIZE",
    "VERIFYMODELID", "VERIFYCHECKSUM", "SHOWLOGO"};

// Keys must match the documented list in order. Each field pointer is counted among the earlier
// ones, so two switches that share a field fail.
TEST(SettingSwitchTable, HoldsTheDocumentedSwitchesEachWithAFieldOfItsOwn) {
    std::vector<std::string_view> keys;
    std::vector<int32_t UpdateOptions::*> fields;
    for (const SettingSwitch& s : kSettingSwitches) {
        keys.push_back(s.key);
        EXPECT_EQ(std::count(fields.begin(), fields.end(), s.field), 0) << s.key;
        fields.push_back(s.field);
    }
    EXPECT_EQ(keys, std::vector<std::string_view>(std::begin(kDocumentedSwitches),
                                                  std::end(kDocumentedSwitches)));
}

// A switch that repeats a command-line option sets what the option sets.
TEST(SettingSwitchTable, SwitchesWithAnOptionSetWhatTheOptionSets) {
    // For each pair, "KEY=1" in the setting text and the matching option on the command line must
    // leave identical records.
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {"KEEPDMIDATA", "/sdmi"},   {"KEEPBUCODEDATA", "/sbuc"}, {"KEEPPASSWORD", "/spsw"},
        {"KEEPBOOTBLOCK", "/sbbk"}, {"REBOOT", "/sreb"},         {"LOADCMOS", "/lcmos"}};
    for (const auto& [key, option] : pairs) {
        SCOPED_TRACE(key);
        UpdateOptions bySetting;
        Apply("#" + std::string(key) + "=1#", bySetting);
        UpdateOptions byOption;
        ApplyCommandLine(option, byOption);
        ExpectSameOptions(byOption, bySetting);
    }
}

class SettingSwitchItem : public ::testing::TestWithParam<SettingSwitch> {};

TEST_P(SettingSwitchItem, SetsItsFieldToOneOrZeroAndNothingElse) {
    const SettingSwitch& s = GetParam();
    // The values 1, 0, 1 test each switch in both directions. The actual record starts at 1 -
    // value, so a switch that only ever sets, or only ever clears, fails.
    for (int32_t value : {1, 0, 1}) {
        UpdateOptions expected;
        expected.*s.field = value;
        UpdateOptions actual;
        actual.*s.field = 1 - value;
        Apply("#" + std::string(s.key) + "=" + std::to_string(value) + "#", actual);
        ExpectSameOptions(expected, actual);
    }
}

TEST_P(SettingSwitchItem, AcceptsOnlyTheExactTexts) {
    const std::string key(GetParam().key);
    std::string lower = key;
    // Lowers the case by ASCII offset. This holds because every key in the table is made only of
    // upper-case letters.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    // None of these fits a rule: blanks around '=' or the value, values other than exactly 0 or 1
    // ("2", "01"), no '=', a lower-case key, or a trailing line break.
    for (const std::string& item : {key + "=yes", key + " = 1", key + "= 1", key + "=1 ",
                                    key + "=2", key + "=01", key, lower + "=1", key + "=1\n"}) {
        UpdateOptions options;
        // ftpFileGiven starts at 1 so that the no-rule path, which clears it, becomes visible. The
        // switch's field must keep its default value.
        options.ftpFileGiven = 1;
        const UpdateOptions before;
        Apply("#" + item + "#", options);
        EXPECT_EQ(options.*GetParam().field, before.*GetParam().field) << item;
        EXPECT_EQ(options.ftpFileGiven, 0) << "no rule fits " << item;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingSwitchItem, ::testing::ValuesIn(kSettingSwitches),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.key); });

struct SettingCase {
    const char* name;
    std::string text;
    std::function<void(UpdateOptions&)> expect;  // changes from the defaults
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

class SettingItems : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingItems, ApplyInFileOrder) {
    const SettingCase& c = GetParam();
    UpdateOptions expected;
    c.expect(expected);
    UpdateOptions actual;
    Apply(c.text, actual);
    ExpectSameOptions(expected, actual);
}

const std::string kUrl79 = "ftp://h/" + Repeat('x', 71);

// POLLINGTIME takes the exact text "0" as a return to the default. Any other text is read as a
// number: leading blanks, tabs and line breaks are skipped, a sign is allowed, reading stops at
// the first non-digit ("10min" gives 10), no digits give 0, and values out of range clamp to
// INT32_MAX or INT32_MIN.
const SettingCase kItemCases[] = {
    {"Empty", "", [](UpdateOptions&) {}},
    {"OnlyComments", ";#REBOOT=1#;\n; free text ;", [](UpdateOptions&) {}},
    {"FreeTextBetweenItems", "hello #REBOOT=1# world\r\n#LOADCMOS=1#",
     [](UpdateOptions& o) {
         // Text outside both kinds of mark is skipped, line breaks included, so both items apply.
         o.rebootAfterUpdate = 1;
         o.loadCmosDefault = 1;
     }},
    {"HashInsideComment", "; # ;#REBOOT=1#", [](UpdateOptions& o) { o.rebootAfterUpdate = 1; }},
    {"SemicolonInsideItem", "#FTPFILE=a;b##REBOOT=1#",
     [](UpdateOptions& o) {
         // Inside an item a ';' is part of the value; it opens a comment only between items.
         SetText(o.ftpFile, "a;b");
         o.ftpFileGiven = 1;
         o.rebootAfterUpdate = 1;
     }},
    {"LaterItemWins", "#REBOOT=1##REBOOT=0#", [](UpdateOptions&) {}},
    {"AdjacentItems", "#REBOOT=1##SHOWLOGO=0#",
     [](UpdateOptions& o) {
         // The '#' that closes one item does not open the next; the following '#' does. In
         // "#FTPFILE=f###", the last two marks therefore form an empty item.
         o.rebootAfterUpdate = 1;
         o.showLogo = 0;
     }},
    {"ItemOpenAtEnd", "#REBOOT=1", [](UpdateOptions&) {}},
    {"CommentOpenAtEnd", "#SHOWLOGO=0#;#REBOOT=1#", [](UpdateOptions& o) { o.showLogo = 0; }},
    {"LineBreakInItemFitsNoRule", "#FTPFILE=u##REBOOT=1\n#",
     [](UpdateOptions& o) { SetText(o.ftpFile, "u"); }},
    {"PollingTimeZeroIsDefault", "#POLLINGTIME=7##POLLINGTIME=0#", [](UpdateOptions&) {}},
    {"PollingTimeDoubleZero", "#POLLINGTIME=00#", [](UpdateOptions& o) { o.pollingTime = 0; }},
    {"PollingTimeEmpty", "#POLLINGTIME=#", [](UpdateOptions& o) { o.pollingTime = 0; }},
    {"PollingTimeUnit", "#POLLINGTIME=10min#", [](UpdateOptions& o) { o.pollingTime = 10; }},
    {"PollingTimeNegative", "#POLLINGTIME=-1#", [](UpdateOptions& o) { o.pollingTime = -1; }},
    {"PollingTimePlus", "#POLLINGTIME=+12#", [](UpdateOptions& o) { o.pollingTime = 12; }},
    {"PollingTimeBlanks", "#POLLINGTIME= \t\n30#", [](UpdateOptions& o) { o.pollingTime = 30; }},
    {"PollingTimeLetters", "#POLLINGTIME=x5#", [](UpdateOptions& o) { o.pollingTime = 0; }},
    {"PollingTimeHuge", "#POLLINGTIME=99999999999999999999#",
     [](UpdateOptions& o) { o.pollingTime = INT32_MAX; }},
    {"PollingTimeHugeNegative", "#POLLINGTIME=-99999999999999999999#",
     [](UpdateOptions& o) { o.pollingTime = INT32_MIN; }},
    {"PollingTimeWithoutEquals", "#POLLINGTIME#", [](UpdateOptions& o) { o.pollingTime = 0; }},
    {"PollingTimeKeyIsCaseSensitive", "#pollingtime=9#", [](UpdateOptions&) {}},
    {"FtpFile", "#FTPFILE=ftp://h/x.bin#",
     [](UpdateOptions& o) {
         // FTPFILE sets both the text and the flag. An unknown item after it clears only the flag
         // and leaves the text, as the next case shows.
         SetText(o.ftpFile, "ftp://h/x.bin");
         o.ftpFileGiven = 1;
     }},
    {"FtpFileThenUnknownItem", "#FTPFILE=ftp://h/x.bin#\n#FOO=1#",
     [](UpdateOptions& o) { SetText(o.ftpFile, "ftp://h/x.bin"); }},
    {"FtpFileValueAfterFirstEquals", "#FTPFILE=a=b#",
     [](UpdateOptions& o) {
         // Only the first '=' splits the key from the value.
         SetText(o.ftpFile, "a=b");
         o.ftpFileGiven = 1;
     }},
    {"FtpFileZeroKeepsText", "#FTPFILE=http://h/b##FTPFILE=0#",
     [](UpdateOptions& o) { SetText(o.ftpFile, "http://h/b"); }},
    {"FtpFileEmptyValue", "#FTPFILE=#", [](UpdateOptions& o) { o.ftpFileGiven = 1; }},
    {"FtpFileWithoutEquals", "#FTPFILE#", [](UpdateOptions& o) { o.ftpFileGiven = 1; }},
    {"FtpFileShorterReplacesLonger", "#FTPFILE=http://long/name##FTPFILE=x#",
     [](UpdateOptions& o) {
         SetText(o.ftpFile, "x");
         o.ftpFileGiven = 1;
     }},
    {"FtpFile79Characters", "#FTPFILE=" + kUrl79 + "#",
     [](UpdateOptions& o) {
         // 79 characters is the longest value that is kept.
         SetText(o.ftpFile, kUrl79);
         o.ftpFileGiven = 1;
     }},
    // Over-long items and FTP values are ignored whole: they do not even clear
    // ftpFileGiven, so an unrelated long item cannot end watch mode.
    {"FtpFile80CharactersIgnored", "#FTPFILE=x##FTPFILE=" + kUrl79 + "y#",
     [](UpdateOptions& o) {
         // The 80-character value is dropped, so the earlier "x" and its flag stay. A value with a
         // zero byte (next case) is handled differently: it fits no rule and clears the flag.
         SetText(o.ftpFile, "x");
         o.ftpFileGiven = 1;
     }},
    {"FtpFileZeroByteRefused", std::string("#FTPFILE=x##FTPFILE=ab\0cd#", 26),
     [](UpdateOptions& o) { SetText(o.ftpFile, "x"); }},
    {"FtpServer", "#FTPSERVER=ftp://site/#",
     [](UpdateOptions& o) {
         SetText(o.ftpServer, "ftp://site/");
         o.ftpServerGiven = 1;
     }},
    {"FtpServerZeroStillGiven", "#FTPSERVER=0#",
     [](UpdateOptions& o) {
         // Unlike FTPFILE, a FTPSERVER value of exactly "0" is stored as text and marks the server
         // as given.
         SetText(o.ftpServer, "0");
         o.ftpServerGiven = 1;
     }},
    {"FtpServer79Characters", "#FTPSERVER=" + kUrl79 + "#",
     [](UpdateOptions& o) {
         SetText(o.ftpServer, kUrl79);
         o.ftpServerGiven = 1;
     }},
    {"FtpServer80CharactersIgnored", "#FTPFILE=f##FTPSERVER=" + kUrl79 + "y#",
     [](UpdateOptions& o) {
         // The server value that is too long leaves both server fields at their defaults and does
         // not clear the flag set by the earlier FTPFILE item.
         SetText(o.ftpFile, "f");
         o.ftpFileGiven = 1;
     }},
    {"EmptyItemFitsNoRule", "#FTPFILE=f###", [](UpdateOptions& o) { SetText(o.ftpFile, "f"); }},
    {"Item99Characters", "#POLLINGTIME=" + Repeat('0', 85) + "42#",
     [](UpdateOptions& o) { o.pollingTime = 42; }},
    {"Item100CharactersIgnored", "#FTPFILE=f##POLLINGTIME=" + Repeat('0', 86) + "42#",
     [](UpdateOptions& o) {
         // "POLLINGTIME=" plus 86 zeros plus "42" is 100 characters, one too many, so the item is
         // dropped and the earlier flag holds. With 85 zeros (99 characters) the value 42 applies.
         SetText(o.ftpFile, "f");
         o.ftpFileGiven = 1;
     }},
    {"LongUnknownItemAfterFtpFileKeepsWatch",
     "#FTPFILE=ftp://h/x.bin##NOTE=" + Repeat('x', 95) + "##REBOOT=1#",
     [](UpdateOptions& o) {
         // "NOTE=" with 95 x's is 100 characters and is dropped before any rule is tried. With 94
         // x's, in the last case, it is short enough to fit no rule and clears the flag.
         SetText(o.ftpFile, "ftp://h/x.bin");
         o.ftpFileGiven = 1;
         o.rebootAfterUpdate = 1;
     }},
    {"LongSwitchItemChangesNothing", "#REBOOT=1##REBOOT=" + Repeat('0', 93) + "#",
     [](UpdateOptions& o) { o.rebootAfterUpdate = 1; }},
    {"ShortUnknownItemStillClearsFtpFile", "#FTPFILE=f##NOTE=" + Repeat('x', 94) + "#",
     [](UpdateOptions& o) { SetText(o.ftpFile, "f"); }},
};

// Each instance is named after its case name.
INSTANTIATE_TEST_SUITE_P(Table, SettingItems, ::testing::ValuesIn(kItemCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

class SettingFileRead : public AppFixture {};

// Without setting.txt, an option set beforehand survives and every other field stays at its
// default.
TEST_F(SettingFileRead, MissingFileChangesNothing) {
    process.options.rebootAfterUpdate = 1;
    readSettingFile();
    UpdateOptions expected;
    expected.rebootAfterUpdate = 1;
    ExpectSameOptions(expected, process.options);
}

// Only the file in the current directory is read; the one in "elsewhere" would have set
// checkPower. The CRLF between items is skipped as free text.
TEST_F(SettingFileRead, ReadsTheFileInTheCurrentDirectory) {
    WriteFile(WorkDir() + "/setting.txt", "#REBOOT=1#\r\n#POLLINGTIME=15#\r\n");
    WriteFile(MakeDir("elsewhere") + "/setting.txt", "#CHECKPOWER=1#");
    readSettingFile();
    EXPECT_EQ(process.options.rebootAfterUpdate, 1);
    EXPECT_EQ(process.options.pollingTime, 15);
    EXPECT_EQ(process.options.checkPower, 0);
}

// kSettingFileBytes bytes are read. The first file puts the item's closing '#' on the last byte
// read. Shifting it by one leaves the item open at the end of the data, so it is dropped;
// rebootAfterUpdate is cleared by hand in between.
TEST_F(SettingFileRead, LooksAtTheFirst65536BytesOnly) {
    const std::string item = "#REBOOT=1#";
    // Ends on the last byte read: applies.
    WriteFile(WorkDir() + "/setting.txt", Repeat(' ', kSettingFileBytes - item.size()) + item);
    readSettingFile();
    EXPECT_EQ(process.options.rebootAfterUpdate, 1);
    // Its closing '#' one byte beyond: still open at the end of the data.
    process.options.rebootAfterUpdate = 0;
    WriteFile(WorkDir() + "/setting.txt", Repeat(' ', kSettingFileBytes - item.size() + 1) + item);
    readSettingFile();
    EXPECT_EQ(process.options.rebootAfterUpdate, 0);
}

// A directory at the file's path is not read as settings, and the record stays at its defaults.
TEST_F(SettingFileRead, DirectoryNamedLikeTheFileIsIgnored) {
    MakeDir("setting.txt");
    readSettingFile();
    ExpectSameOptions(UpdateOptions{}, process.options);
}

// Items that are not applied are named as a line can show them; the ones that
// apply are not.
TEST(SettingFileIgnoredItems, AreCollectedAsTheyAreShown) {
    struct Case {
        std::string text;
        std::vector<std::string> ignored;
    };
    const Case cases[] = {
        {"#KEEPDMIDATA=1# #REBOOT=0#", {}},
        {"#KEEPDMIDATA = 1#", {"#KEEPDMIDATA = 1#"}},
        {"#=yes# #REBOOT=yes# ;#FOO=1#;", {"#=yes#", "#REBOOT=yes#"}},
        {"#REBOOT=1\n#", {"#REBOOT=1\\x0A#"}},
        {"#FOO\x7f#", {"#FOO\\x7F#"}},
        {"#" + std::string(100, 'A') + "#", {"#" + std::string(60, 'A') + "...#"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UpdateOptions options;
        std::vector<std::string> ignored;
        const std::string& text = c.text;
        // The optional vector collects the text of each item that is not applied, '#' marks
        // included. Control bytes appear as \x with two upper-case hex digits, and a long item
        // keeps its first 60 characters followed by "...". Items inside comments and items that
        // apply are not listed.
        ApplySettingData(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                         options, &ignored);
        EXPECT_EQ(ignored, c.ignored);
    }
}

// readSettingFile keeps the list in process.ignoredSettingItems, and the well-formed second item
// still applies.
TEST_F(SettingFileRead, IgnoredItemsAreKeptForProgramStatus) {
    WriteFile(WorkDir() + "/setting.txt", "#KEEPDMIDATA = 1# #KEEPDMIDATA=1#");
    readSettingFile();
    EXPECT_EQ(process.options.keepDmiData, 1);
    EXPECT_EQ(process.ignoredSettingItems, std::vector<std::string>{"#KEEPDMIDATA = 1#"});
}

}  // namespace
}  // namespace tarvik::testing
