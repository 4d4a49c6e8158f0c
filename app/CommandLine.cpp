#include "app/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/TextCase.h"
#include "core/ProcessState.h"

namespace tarvik {

namespace {

constexpr size_t kShortWordChars = 4;  // "/s" words: sreb, sall, ...
constexpr size_t kLongWordChars = 5;   // "/l" words: lcmos

struct OptionWord {
    std::string_view lower;
    std::string_view upper;
    int32_t UpdateOptions::*field;
};

constexpr OptionWord kOptionWords[] = {
    {"sreb", "SREB", &UpdateOptions::rebootAfterUpdate},
    {"sall", "SALL", &UpdateOptions::skipAllData},
    {"sdmi", "SDMI", &UpdateOptions::keepDmiData},
    {"sbuc", "SBUC", &UpdateOptions::keepBuCodeData},
    {"spsw", "SPSW", &UpdateOptions::keepPasswordData},
    {"sbbk", "SBBK", &UpdateOptions::keepBootBlock},
    {"sysb", "SYSB", &UpdateOptions::startupMode},
    {"lcmos", "LCMOS", &UpdateOptions::loadCmosDefault},
};

// Sets the field of a word that matches a row exactly; other words are dropped.
void ApplyOptionWord(std::string_view word, UpdateOptions& options) {
    for (const OptionWord& row : kOptionWords) {
        if (word == row.lower || word == row.upper) {
            options.*row.field = 1;
            return;
        }
    }
}

// Words that ask for help as other programs spell it; they show the usage as
// "/?" does instead of becoming a bare word that starts an unattended run.
constexpr std::string_view kHelpWords[] = {"-h", "--help", "-?", "/h", "/help"};

// The length of the help word at the start of the text (up to the next blank
// or the end), or 0 when it is none.
size_t HelpWordLength(std::string_view text) {
    const std::string_view word = text.substr(0, text.find(' '));
    for (std::string_view help : kHelpWords) {
        if (base::EqualIgnoringCase(word, help)) {
            return word.size();
        }
    }
    return 0;
}

void TakeBareWord(std::string_view word, UpdateOptions& options) {
    const size_t kept = std::min(word.size(), static_cast<size_t>(kCommandFileNameChars));
    std::fill(std::begin(options.commandFileName), std::end(options.commandFileName), '\0');
    std::copy_n(word.begin(), kept, options.commandFileName);
    options.unattended = 1;
    options.autoRunPending = 1;
}

}  // namespace

void ApplyCommandLine(std::string_view args, UpdateOptions& options) {
    size_t cursor = 0;
    while (cursor < args.size()) {
        const char c = args[cursor];
        if (c == ' ') {
            ++cursor;
            continue;
        }
        if (const size_t help = HelpWordLength(args.substr(cursor)); help > 0) {
            options.showUsage = 1;
            cursor += help;
            continue;
        }
        if (c == '-') {
            // Another program's option, not a file name: it must not start a run.
            options.showUsage = 1;
            options.unknownOption = 1;
            return;
        }
        if (c != '/') {
            TakeBareWord(args.substr(cursor), options);
            return;
        }
        ++cursor;  // only the '/' is consumed unless a known letter follows
        if (cursor >= args.size()) {
            return;
        }
        const char selector = args[cursor];
        if (selector == '?') {
            options.showUsage = 1;
            ++cursor;
        } else if (selector == 's' || selector == 'S' || selector == 'l' || selector == 'L') {
            const size_t length =
                (selector == 's' || selector == 'S') ? kShortWordChars : kLongWordChars;
            const std::string_view word = args.substr(cursor, length);
            ApplyOptionWord(word, options);
            cursor += word.size();
        }
    }
}

void parseCommandLine(std::string_view args) { ApplyCommandLine(args, process.options); }

}  // namespace tarvik
