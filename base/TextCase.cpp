/*
 * ASCII-only case folding and blank trimming: only 'A'–'Z' are changed, so every other byte,
 * including those of multibyte encodings, is compared and copied exactly as it is.
 */
#include "base/TextCase.h"

namespace base {

namespace {

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Folding never changes length, so different sizes can never compare equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
    }
    return true;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerLetter(c);
    return lower;
}

// All-blank or empty text gives an empty view; the result points into the caller's text, which
// must outlive it.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace base
