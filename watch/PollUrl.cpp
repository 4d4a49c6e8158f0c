/*
 * Builds the polling URL in place from the server text and the model identifier.
 */
#include "watch/PollUrl.h"

#include <cstring>
#include <string>

namespace tarvik {

bool PreparePollUrl(UpdateOptions& options, const char (&modelId)[3]) {
    if (options.ftpFileGiven != 0) return true;
    std::string url(options.ftpServer, strnlen(options.ftpServer, sizeof options.ftpServer));
    url.append(modelId, strnlen(modelId, 2));
    url.append(".bin");
    // A URL longer than kFtpTextChars is refused before copying, so ftpFile keeps its old text.
    if (url.size() > static_cast<size_t>(kFtpTextChars)) return false;
    std::memcpy(options.ftpFile, url.c_str(), url.size() + 1);
    return true;
}

}  // namespace tarvik
