/*
 * Turns button labels into what a console user types, and matches a typed answer against them;
 * AnswerMatches compares through PlainLabel.
 */
#include "faces/console/ConsoleText.h"

#include "base/TextCase.h"

namespace platform {

std::string PlainLabel(std::string_view label) {
    std::string plain;
    for (size_t i = 0; i < label.size(); ++i) {
        // A lone '&' is dropped and "&&" gives one '&', so "Save && &Exit" becomes "Save & Exit".
        if (label[i] == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += label[i];
    }
    return plain;
}

bool AnswerMatches(std::string_view answer, std::string_view label) {
    std::string_view typed = base::TrimBlanks(answer);
    // An all-blank answer never matches, not even a label that trims to nothing.
    return !typed.empty() && base::EqualIgnoringCase(typed, base::TrimBlanks(PlainLabel(label)));
}

}  // namespace platform
