/*
 * Makes a single executable by appending a fixed header line and a BIOS image to a program file.
 * WritePackage first reads and checks the image with ImageProblem, then checks the program against
 * MaxProgramBytes. It then writes PackageBytes' concatenation to a .partial file, marks that file
 * executable and renames it to the output. Each read is capped one byte past its limit, so
 * oversized input is detected without loading it whole. RunPackageTool returns 2 for a wrong
 * argument count and 1 for any other failure.
 */
#include "tools/package/Package.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/Files.h"
#include "core/ProcessState.h"
#include "image/ImageScan.h"

namespace tarvik::package {

namespace {

constexpr char kHeader[] = "QUILLMAR\r\n";
// sizeof counts the terminating NUL, which is not written, hence the minus one.
constexpr size_t kHeaderBytes = sizeof kHeader - 1;
// The largest image accepted: kMaxRomSegments segments of kSegmentSize each.
constexpr size_t kMaxImageBytes = size_t{kMaxRomSegments} * kSegmentSize;

// Reads at most maxBytes + 1 of a regular file, so that a longer file shows.
bool ReadInput(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
               std::string& error) {
    switch (base::KindOfEntry(path)) {
        case base::EntryKind::Missing:
            error = "cannot read " + path + ": no such file";
            return false;
        case base::EntryKind::Other:
            error = path + " is not a regular file";
            return false;
        case base::EntryKind::File:
            break;
    }
    // A file of exactly maxBytes passes whole, while a longer one comes back as maxBytes + 1 bytes
    // for the size checks to reject.
    if (base::ReadFilePrefixReporting(path, maxBytes + 1, bytes) != base::FileReadResult::Read) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Printable ASCII plus tab, line feed, carriage return and form feed.
bool IsTextByte(uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r' ||
           byte == '\f';
}

bool WriteExecutable(const std::string& outPath, const std::vector<uint8_t>& bytes,
                     std::string& error) {
    namespace fs = std::filesystem;
    // outPath is touched only by the final rename, after the bytes are fully written and marked
    // executable.
    const std::string temp = outPath + ".partial";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            error = "cannot write " + outPath;
            return false;
        }
    }
    std::error_code ec;
    // Adds execute permission for owner, group and others while keeping the existing bits.
    fs::permissions(temp, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    // The rename runs only if the permissions succeeded; either error removes the temporary file.
    if (!ec) fs::rename(temp, outPath, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = "cannot write " + outPath + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> PackageBytes(const std::vector<uint8_t>& program,
                                  const std::vector<uint8_t>& image) {
    std::vector<uint8_t> bytes(program);
    bytes.insert(bytes.end(), kHeader, kHeader + kHeaderBytes);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

std::string ImageProblem(const std::string& name, const std::vector<uint8_t>& image) {
    if (image.empty()) return name + " is empty, not a BIOS image";
    // The text test comes before the size test, so a 64 KiB file made only of text bytes still
    // gets the text message.
    if (std::all_of(image.begin(), image.end(), IsTextByte)) {
        return name + " is a text file, not a BIOS image";
    }
    if (image.size() % kSegmentSize != 0 || image.size() > kMaxImageBytes) {
        // Past the limit the real size is unknown, since the read stopped at kMaxImageBytes + 1,
        // so the limit is reported after "over". A 100000-byte image is reported as "is 100000
        // bytes".
        return name + " is " + (image.size() > kMaxImageBytes ? "over " : "") +
               std::to_string(std::min(image.size(), kMaxImageBytes)) +
               " bytes, not a BIOS image size (a multiple of 64 KiB, from 64 KiB to " +
               std::to_string(kMaxImageBytes / 1024) + " KiB)";
    }
    return std::string();
}

// The header and program together must fit within kImageBufferExtraBytes, the extra part of its
// own file that the program reads beyond the ROM size.
size_t MaxProgramBytes() { return kImageBufferExtraBytes - kHeaderBytes; }

bool WritePackage(const std::string& programPath, const std::string& imagePath,
                  const std::string& outPath, std::string& error) {
    std::vector<uint8_t> program, image;
    // The image is read and checked before the program, so image problems are reported first.
    if (!ReadInput(imagePath, kMaxImageBytes, image, error)) return false;
    error = ImageProblem(imagePath, image);
    if (!error.empty()) return false;
    if (!ReadInput(programPath, MaxProgramBytes(), program, error)) return false;
    if (program.size() > MaxProgramBytes()) {
        error = programPath + " is over " + std::to_string(MaxProgramBytes()) +
                " bytes: the program reads at most the ROM size plus 2 MiB of its own file, "
                "so the image would lie beyond what it reads (package a stripped program)";
        return false;
    }
    return WriteExecutable(outPath, PackageBytes(program, image), error);
}

int RunPackageTool(const std::vector<std::string>& args, std::string& err) {
    // The arguments are program, image and output, in that order.
    if (args.size() != 3) {
        err = "usage: tarvik-package PROGRAM IMAGE OUT\n";
        return 2;
    }
    std::string error;
    if (!WritePackage(args[0], args[1], args[2], error)) {
        err = "tarvik-package: " + error + "\n";
        return 1;
    }
    return 0;
}

}  // namespace tarvik::package
