/*
 * Classifies a URL by its scheme prefix, ignoring case in the URL. It decides from the schemes of
 * a redirect's two ends whether a download may follow it.
 */
#include "net/UrlScheme.h"

namespace platform {

namespace {

// Only ASCII letters are lowered, independent of any locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only text is lowered, so prefix must already be written in lowercase.
        if (LowerAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

UrlScheme SchemeOf(std::string_view url) {
    if (StartsWithIgnoringCase(url, "http://")) return UrlScheme::Http;
    if (StartsWithIgnoringCase(url, "https://")) return UrlScheme::Https;
    if (StartsWithIgnoringCase(url, "ftp://")) return UrlScheme::Ftp;
    return UrlScheme::Other;
}

bool IsRedirectAllowed(std::string_view from, std::string_view to) {
    const UrlScheme source = SchemeOf(from);
    const UrlScheme target = SchemeOf(to);
    if (source == UrlScheme::Other || target == UrlScheme::Other) return false;
    return source == target || (source == UrlScheme::Http && target == UrlScheme::Https);
}

}  // namespace platform
