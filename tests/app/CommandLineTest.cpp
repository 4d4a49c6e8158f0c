/*
 * Checks the command-line grammar from a table. Each row starts from a default UpdateOptions,
 * applies only the edits its lambda names, and requires ApplyCommandLine on the row's text to give
 * exactly that record, compared field by field. The rows pin down which spellings match, how words
 * of fixed length are read without blanks, when leftover text becomes the bare word of an
 * unattended run, the cut to 29 characters, and which help spellings show the usage and which are
 * refused. Two more tests check that parsing only ever sets fields, and that parseCommandLine
 * writes into the shared process record, which is reset on both sides.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OptionsMatch.h"
#include "app/CommandLine.h"
#include "core/ProcessState.h"
#include "tests/support/CaseName.h"

namespace tarvik::testing {
namespace {

// One table row: the raw argument text and the edits that turn a default record into the expected
// one.
struct CommandLineCase {
    std::string args;
    std::function<void(UpdateOptions&)> expect;  // changes from the defaults
};

// Expected effect of a bare word. The run becomes unattended with an automatic run pending, and
// the word becomes commandFileName, cut by SetText to fit its buffer.
void Unattended(UpdateOptions& o, const std::string& word) {
    o.unattended = 1;
    o.autoRunPending = 1;
    SetText(o.commandFileName, word);
}

// Expected effect of a word that starts with '-' but is not an exact help spelling: the usage is
// shown and the option is marked unknown.
void RefusedOption(UpdateOptions& o) {
    o.showUsage = 1;
    o.unknownOption = 1;
}

class CommandLineGrammar : public ::testing::TestWithParam<CommandLineCase> {};

// Because the expected record starts from defaults, a field the parser sets beyond the row's edits
// fails the test, and ExpectSameOptions names that field.
TEST_P(CommandLineGrammar, SetsExactlyTheExpectedFields) {
    const CommandLineCase& c = GetParam();
    UpdateOptions expected;
    c.expect(expected);
    UpdateOptions actual;
    ApplyCommandLine(c.args, actual);
    ExpectSameOptions(expected, actual);
}

// Each option word is either all lower or all upper case, so "/Sreb" and "/Lcmos" match nothing. A
// bare word keeps all the text that is left, including later options and trailing blanks, but
// leading blanks are dropped.
const CommandLineCase kCases[] = {
    {"", [](UpdateOptions&) {}},
    {"   ", [](UpdateOptions&) {}},
    {"/?", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"/? /sreb",
     [](UpdateOptions& o) {
         // Asking for the usage does not stop parsing, so an option after "/?" still sets its
         // field.
         o.showUsage = 1;
         o.rebootAfterUpdate = 1;
     }},
    {"/sreb", [](UpdateOptions& o) { o.rebootAfterUpdate = 1; }},
    {"/SREB", [](UpdateOptions& o) { o.rebootAfterUpdate = 1; }},
    {"/Sreb", [](UpdateOptions&) {}},
    {"/sREB", [](UpdateOptions&) {}},
    {"/sall", [](UpdateOptions& o) { o.skipAllData = 1; }},
    {"/SALL", [](UpdateOptions& o) { o.skipAllData = 1; }},
    {"/sdmi", [](UpdateOptions& o) { o.keepDmiData = 1; }},
    {"/SDMI", [](UpdateOptions& o) { o.keepDmiData = 1; }},
    {"/sbuc", [](UpdateOptions& o) { o.keepBuCodeData = 1; }},
    {"/SBUC", [](UpdateOptions& o) { o.keepBuCodeData = 1; }},
    {"/spsw", [](UpdateOptions& o) { o.keepPasswordData = 1; }},
    {"/SPSW", [](UpdateOptions& o) { o.keepPasswordData = 1; }},
    {"/sbbk", [](UpdateOptions& o) { o.keepBootBlock = 1; }},
    {"/SBBK", [](UpdateOptions& o) { o.keepBootBlock = 1; }},
    {"/sysb", [](UpdateOptions& o) { o.startupMode = 1; }},
    {"/SYSB", [](UpdateOptions& o) { o.startupMode = 1; }},
    {"/lcmos", [](UpdateOptions& o) { o.loadCmosDefault = 1; }},
    {"/LCMOS", [](UpdateOptions& o) { o.loadCmosDefault = 1; }},
    {"/Lcmos", [](UpdateOptions&) {}},
    {"/lcmo", [](UpdateOptions&) {}},
    {"/lcmos /sreb",
     [](UpdateOptions& o) {
         o.loadCmosDefault = 1;
         o.rebootAfterUpdate = 1;
     }},
    {"/sreb bios.bin",
     [](UpdateOptions& o) {
         o.rebootAfterUpdate = 1;
         // After "/sreb" and one blank, the rest "bios.bin" is the bare word. In the next row the
         // bare word comes first, so "/sreb" is swallowed into it and never applied.
         Unattended(o, "bios.bin");
     }},
    {"bios.bin /sreb", [](UpdateOptions& o) { Unattended(o, "bios.bin /sreb"); }},
    {"  bios.bin  ", [](UpdateOptions& o) { Unattended(o, "bios.bin  "); }},
    // Fixed-length words need no blank after them.
    {"/sdmi/sreb",
     [](UpdateOptions& o) {
         // "/sdmi" is read as its five characters, so the '/' right after it starts the next
         // option.
         o.keepDmiData = 1;
         o.rebootAfterUpdate = 1;
     }},
    {"/srebX",
     [](UpdateOptions& o) {
         o.rebootAfterUpdate = 1;
         // The five characters "/sreb" match, and the "X" that follows is left over as the bare
         // word.
         Unattended(o, "X");
     }},
    {"/lcmos/sbbk",
     [](UpdateOptions& o) {
         o.loadCmosDefault = 1;
         o.keepBootBlock = 1;
     }},
    // A word is taken by its length even when it spans a blank.
    {"/s reb", [](UpdateOptions& o) { Unattended(o, "b"); }},
    // Short words at the end of the text.
    {"/s", [](UpdateOptions&) {}},
    {"/sre", [](UpdateOptions&) {}},
    {"/l", [](UpdateOptions&) {}},
    {"/sreb /s", [](UpdateOptions& o) { o.rebootAfterUpdate = 1; }},
    // Any other character after '/' is examined again.
    {"/", [](UpdateOptions&) {}},
    {"/x bios.bin", [](UpdateOptions& o) { Unattended(o, "x bios.bin"); }},
    {"//sreb", [](UpdateOptions& o) { o.rebootAfterUpdate = 1; }},
    {"/ /sbuc", [](UpdateOptions& o) { o.keepBuCodeData = 1; }},
    {"/?x",
     [](UpdateOptions& o) {
         o.showUsage = 1;
         // '?' is a one-character option, so the "x" right after it becomes the bare word while
         // showUsage stays set.
         Unattended(o, "x");
     }},
    // Only 0x20 is a blank: a tab starts the bare word.
    {"\tbios.bin", [](UpdateOptions& o) { Unattended(o, "\tbios.bin"); }},
    {"/sreb\t/sdmi",
     [](UpdateOptions& o) {
         o.rebootAfterUpdate = 1;
         // The tab is not skipped as a blank, so "\t/sdmi" becomes the bare word and keepDmiData
         // stays 0.
         Unattended(o, "\t/sdmi");
     }},
    // commandFileName holds 29 characters; a longer bare word is cut.
    {"abcdefghijklmnopqrstuvwxyz012",
     [](UpdateOptions& o) { Unattended(o, "abcdefghijklmnopqrstuvwxyz012"); }},
    {"abcdefghijklmnopqrstuvwxyz0123456789",
     [](UpdateOptions& o) { Unattended(o, "abcdefghijklmnopqrstuvwxyz012"); }},
    // Help as other programs spell it shows the usage, any case; it never
    // becomes the bare word of an unattended run.
    {"-h", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"--help", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"--HELP", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"-?", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"/h", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"/H", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"/help", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"/Help", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"  -H  ", [](UpdateOptions& o) { o.showUsage = 1; }},
    {"/sreb --help",
     [](UpdateOptions& o) {
         // A help word after an option keeps the field that the earlier option set.
         o.rebootAfterUpdate = 1;
         o.showUsage = 1;
     }},
    // Only exactly these words ask for help; any other word beginning with "-"
    // shows the usage as a refused option and starts nothing.
    {"-help", RefusedOption},
    {"-hx", RefusedOption},
    {"--version", RefusedOption},
    {"-", RefusedOption},
    {"/sreb -x bios.bin",
     [](UpdateOptions& o) {
         // A refused option keeps what came before it, and nothing after it is read: "bios.bin"
         // does not make the run unattended.
         o.rebootAfterUpdate = 1;
         RefusedOption(o);
     }},
    {"-x /sreb", RefusedOption},
    // Another first character keeps the bare word of an unattended run.
    {"bios.bin --version", [](UpdateOptions& o) { Unattended(o, "bios.bin --version"); }},
    {"/helpme", [](UpdateOptions& o) { Unattended(o, "helpme"); }},
    {"/hx bios.bin", [](UpdateOptions& o) { Unattended(o, "hx bios.bin"); }},
    {"bios.bin -h", [](UpdateOptions& o) { Unattended(o, "bios.bin -h"); }},
    {"-h bios.bin",
     [](UpdateOptions& o) {
         // An exact help word is used up like an option, so the text after it still becomes the
         // bare word.
         o.showUsage = 1;
         Unattended(o, "bios.bin");
     }},
};

// Each instance is named from its row index and argument text, so a failure points to its row.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineGrammar, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) {
                             return CaseName(caseInfo.index, caseInfo.param.args);
                         });

// Fields set beforehand survive. "/Sreb" matches nothing, yet the preset 1 remains, and
// checkPower, which no option here touches, keeps its 1.
TEST(CommandLine, OptionsOnlyEverSetFields) {
    UpdateOptions options;
    options.rebootAfterUpdate = 1;
    options.checkPower = 1;
    ApplyCommandLine("/Sreb /sdmi", options);
    EXPECT_EQ(options.rebootAfterUpdate, 1);
    EXPECT_EQ(options.checkPower, 1);
    EXPECT_EQ(options.keepDmiData, 1);
}

// parseCommandLine writes to the global process record rather than to a passed one; resetting
// before and after keeps its values out of other tests.
TEST(CommandLine, ParseCommandLineWritesTheProcessOptions) {
    ResetProcessState();
    parseCommandLine("/sbbk image.bin");
    EXPECT_EQ(process.options.keepBootBlock, 1);
    EXPECT_EQ(process.options.unattended, 1);
    EXPECT_STREQ(process.options.commandFileName, "image.bin");
    ResetProcessState();
}

}  // namespace
}  // namespace tarvik::testing
