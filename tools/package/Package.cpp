#include "tools/package/Package.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarvik::package {

namespace {

constexpr char kHeader[] = "QUILLMAR\r\n";

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

std::vector<uint8_t> PackageBytes(const std::vector<uint8_t>& program,
                                  const std::vector<uint8_t>& image) {
    std::vector<uint8_t> bytes(program);
    bytes.insert(bytes.end(), kHeader, kHeader + sizeof kHeader - 1);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

bool WritePackage(const std::string& programPath, const std::string& imagePath,
                  const std::string& outPath, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<uint8_t> program, image;
    if (!ReadWholeFile(programPath, program)) {
        error = "cannot read " + programPath;
        return false;
    }
    if (!ReadWholeFile(imagePath, image)) {
        error = "cannot read " + imagePath;
        return false;
    }
    const std::vector<uint8_t> bytes = PackageBytes(program, image);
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
    fs::permissions(temp, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    if (!ec) fs::rename(temp, outPath, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = "cannot write " + outPath + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace tarvik::package
