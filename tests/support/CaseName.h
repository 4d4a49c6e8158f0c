#pragma once
// Readable names for the cases of a parameterised test, built from the case's
// own text so that a test's name stays the same from build to build.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik::testing {

// "N_" followed by the text's letters and digits, each run of other characters
// as one underscore: case 3 of "/sreb bios.bin" is "3_sreb_bios_bin". The
// index keeps cases apart whose texts differ only in other characters.
inline std::string CaseName(size_t index, std::string_view text) {
    constexpr size_t kMaxTextChars = 40;
    std::string name = std::to_string(index) + "_";
    bool gap = false;
    for (char c : text) {
        if (name.size() >= kMaxTextChars) break;
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && name.back() != '_') name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    if (name.back() == '_') name.pop_back();
    return name;
}

}  // namespace tarvik::testing
