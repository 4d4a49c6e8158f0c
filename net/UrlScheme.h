#pragma once
// The schemes of the URLs the Internet client opens, and which redirects
// between them a download follows.

#include <string_view>

namespace platform {

enum class UrlScheme { Other, Http, Https, Ftp };

// The scheme of url (case ignored): "http://", "https://" or "ftp://"; else Other.
UrlScheme SchemeOf(std::string_view url);

// Most redirects one download follows.
inline constexpr int kMaxRedirects = 5;

// Whether a download at from may go on at to: within the same scheme, or from
// http up to https. Never down from https to http, never between ftp and http(s),
// never to any other scheme.
bool IsRedirectAllowed(std::string_view from, std::string_view to);

}  // namespace platform
