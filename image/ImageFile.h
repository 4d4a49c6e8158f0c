#pragma once
// Where the image lies in a file: behind the last "QUILLMAR" header, or the whole file.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

struct ImageSpan {
    size_t offset = 0;
    size_t length = 0;
};

// The image in count bytes: 10 bytes after the last "QUILLMAR" (the code and
// two bytes, CR LF in packages), else all bytes. A header too close to the end
// leaves an empty image. One linear pass.
ImageSpan LocateImage(const uint8_t* bytes, size_t count);

// The program part of a package: the bytes before its last header when that
// header is the code followed by CR LF, else all count bytes (a program that
// carries no image).
size_t ProgramPartLength(const uint8_t* bytes, size_t count);

// The header a package puts between the program and the image: the code, CR, LF.
std::vector<uint8_t> PackageHeader();

}  // namespace tarvik
