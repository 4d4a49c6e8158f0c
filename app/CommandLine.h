#pragma once
// The command line: options before an optional bare word.

#include <string_view>

#include "core/UpdateOptions.h"

namespace tarvik {

// Applies the argument text (without the program's own path) to process.options.
void parseCommandLine(std::string_view args);

// The same grammar applied to any option record. Options only ever set fields
// to 1. A bare word takes the rest of the text; one longer than
// kCommandFileNameChars is cut to that length and still sets unattended. A
// word beginning with "-" that is no help word sets showUsage and
// unknownOption and ends the parsing.
void ApplyCommandLine(std::string_view args, UpdateOptions& options);

}  // namespace tarvik
