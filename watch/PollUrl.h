#pragma once
// The URL a polling tick downloads.

#include "core/UpdateOptions.h"

namespace tarvik {

// Unless the setting file gave FTPFILE, builds the URL in options.ftpFile from
// ftpServer, the two characters of modelId and ".bin". Returns false, leaving
// ftpFile as it was, when that URL would not fit ftpFile's 79 characters.
bool PreparePollUrl(UpdateOptions& options, const char (&modelId)[3]);

}  // namespace tarvik
