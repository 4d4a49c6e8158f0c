/*
 * Builds a self-restoring package beside a ROM backup. The package is the program's own file cut
 * to its program part, then the package header, then the ROM's bytes, written as a new executable
 * file. The whole must fit in what a load reads, the ROM's size plus kImageBufferExtraBytes. A
 * file already at the path counts as written only if it ends in this same header and ROM. Driver
 * files are copied beside the package only after a fresh write.
 */
#include "update/RestorePackage.h"

#include <algorithm>
#include <vector>

#include "base/FileRecords.h"
#include "core/ProcessState.h"
#include "flash/FlashRoute.h"
#include "flash/FlashService.h"
#include "image/ImageFile.h"
#include "os/Files.h"

namespace tarvik {

namespace {

constexpr uint32_t kProgramMode = 0755;
constexpr char kBackupExtension[] = ".bin";
constexpr char kPackageExtension[] = ".exe";

// "b/rom1.bin" becomes "b/rom1.exe". A path that does not end in ".bin", or is only ".bin", keeps
// its whole name: "b/rom1" becomes "b/rom1.exe".
std::string PackagePath(const std::string& backupPath) {
    const std::string extension = kBackupExtension;
    const bool bin =
        backupPath.size() > extension.size() &&
        backupPath.compare(backupPath.size() - extension.size(), extension.size(), extension) == 0;
    const std::string stem =
        bin ? backupPath.substr(0, backupPath.size() - extension.size()) : backupPath;
    return stem + kPackageExtension;
}

// Whether the file ends in the header and the ROM's bytes.
bool CarriesRom(const std::string& path, const std::vector<uint8_t>& tail, size_t limit) {
    std::vector<uint8_t> bytes;
    // Reading limit+1 bytes lets a file longer than a load reads be refused instead of compared on
    // a cut prefix.
    if (!platform::ReadFilePrefix(path, limit + 1, bytes) || bytes.size() > limit ||
        bytes.size() < tail.size()) {
        return false;
    }
    return std::equal(tail.begin(), tail.end(), bytes.end() - std::ptrdiff_t(tail.size()));
}

// The driver files beside the program go beside the package too: a package
// started from the backup folder loads its driver from there.
void CopyDriverFilesBeside(const std::string& packagePath) {
    const size_t slash = packagePath.rfind('/');
    // A bare file name has no folder part, so no driver files are copied.
    if (slash == std::string::npos) return;
    const std::string folder = packagePath.substr(0, slash + 1);
    for (const char* file : {kFlashDriverFile, kNineXDriverFile}) {
        if (platform::FileExists(file)) platform::CopyFileTo(file, folder + file, true);
    }
}

}  // namespace

RestorePackageResult WriteRestorePackage(const std::string& backupPath, const uint8_t* rom,
                                         uint32_t size) {
    RestorePackageResult result;
    result.path = PackagePath(backupPath);
    if (!rom || size == 0) {
        result.failure = "The ROM BIOS was not read.";
        return result;
    }
    // A load reads the ROM's size and kImageBufferExtraBytes of a package.
    const size_t limit = size_t{size} + kImageBufferExtraBytes;
    std::vector<uint8_t> bytes;
    const std::string program = platform::ProgramPath();
    if (program.empty() || !platform::ReadFilePrefix(program, limit + 1, bytes)) {
        result.failure = "The program file " + program + " cannot be read.";
        return result;
    }
    // Keeps only the program part, dropping anything already appended to the running file, such as
    // a ROM the program itself carries.
    bytes.resize(ProgramPartLength(bytes.data(), bytes.size()));
    const std::vector<uint8_t> header = PackageHeader();
    // For a 1048576-byte ROM, the program part plus the header must fit within 1048576 +
    // kImageBufferExtraBytes, or the package is refused.
    if (bytes.size() + header.size() + size > limit) {
        result.failure = "The program " + program + " is too large to carry the ROM.";
        return result;
    }
    const size_t programBytes = bytes.size();
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), rom, rom + size);
    switch (base::WriteNewFileAtomically(result.path, bytes.data(), bytes.size(), kProgramMode)) {
        case base::NewFileResult::Written:
            result.written = true;
            CopyDriverFilesBeside(result.path);
            return result;
        case base::NewFileResult::Exists:
            // Only the header and the ROM remain in bytes, so the existing file is judged by its
            // tail alone, whatever program part it has.
            bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(programBytes));
            result.written = CarriesRom(result.path, bytes, limit);
            if (!result.written) result.failure = "Another file " + result.path + " is there.";
            return result;
        case base::NewFileResult::Failed:
            break;
    }
    result.failure = "The file " + result.path + " cannot be written.";
    return result;
}

}  // namespace tarvik
