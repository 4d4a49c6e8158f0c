// The Windows Internet client. Not implemented yet: every request fails (no
// byte is written), so the online watch and a URL image load report a failed
// download. The WinINet client takes this file's place.

#include "platform/Internet.h"

namespace platform {

struct InternetSession::Handle {};

InternetSession::InternetSession() : handle_(std::make_unique<Handle>()) {}

InternetSession::~InternetSession() = default;

InternetResult InternetReadUrl(const InternetRequest& request) {
    InternetSession session;
    return InternetReadUrl(session, request);
}

InternetResult InternetReadUrl(InternetSession&, const InternetRequest&) {
    InternetResult result;
    result.status = InternetStatus::Failed;
    result.clientError = -1;  // no client in this build
    return result;
}

}  // namespace platform
