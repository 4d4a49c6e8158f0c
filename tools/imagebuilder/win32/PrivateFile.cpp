// A new file only its owner can write, in the Windows build.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "tools/imagebuilder/SigningKeys.h"

namespace tarvik::imagebuilder {

NewFileResult WriteNewPrivateFile(const std::string& path, const std::string& text) {
    const int fd =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return NewFileResult::Exists;
    const bool written = _write(fd, text.data(), static_cast<unsigned>(text.size())) ==
                         static_cast<int>(text.size());
    const bool closed = _close(fd) == 0;
    if (written && closed) return NewFileResult::Written;
    _unlink(path.c_str());
    return NewFileResult::Failed;
}

}  // namespace tarvik::imagebuilder
