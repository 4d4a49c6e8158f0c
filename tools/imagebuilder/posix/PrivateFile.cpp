// A new file only its owner can read, on Linux.

#include <fcntl.h>
#include <unistd.h>

#include "tools/imagebuilder/SigningKeys.h"

namespace tarvik::imagebuilder {

NewFileResult WriteNewPrivateFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return NewFileResult::Exists;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    if (written && closed) return NewFileResult::Written;
    unlink(path.c_str());
    return NewFileResult::Failed;
}

}  // namespace tarvik::imagebuilder
