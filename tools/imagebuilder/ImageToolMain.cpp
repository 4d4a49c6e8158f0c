// tarvik-image: writes the demo BIOS image, the demo ROM, or an image built from
// fields; makes a signing key and signs image files.

#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/imagebuilder/ImageSigning.h"
#include "tools/imagebuilder/ImageToolArguments.h"

// Exit code 0 means success, 1 a failure while working, and 2 arguments that do not make a
// command.
int main(int argc, char** argv) {
    using namespace tarvik::imagebuilder;
    // The program name is dropped, so every size test below counts only the real arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << ImageToolUsage();
        return 0;
    }
    // Alone, --version names the tool's version; with a text it is an image field.
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tarvik-image " TARVIK_VERSION "\n";
        return 0;
    }
    std::string error;
    // keygen needs exactly one path; on success the public key text is the only line written to
    // stdout.
    if (!args.empty() && args[0] == "keygen" && args.size() == 2) {
        std::string publicKey;
        if (!WriteNewSecretKey(args[1], publicKey, error)) {
            std::cerr << "tarvik-image: " << error << "\n";
            return 1;
        }
        std::cout << publicKey << "\n";
        return 0;
    }
    // sign needs two file names; everything after them goes to ParseSignOptions. Bad options exit
    // with 2 and the usage, a failed signing with 1.
    if (!args.empty() && args[0] == "sign" && args.size() >= 3) {
        ReleaseChoice choice;
        if (!ParseSignOptions({args.begin() + 3, args.end()}, choice, error)) {
            std::cerr << "tarvik-image: " << error << "\n" << ImageToolUsage();
            return 2;
        }
        if (!SignImageFile(args[1], args[2], choice, error)) {
            std::cerr << "tarvik-image: " << error << "\n";
            return 1;
        }
        // Prints three paths formed by adding suffixes to the second file name.
        std::cout << args[2] << ".sig\n"
                  << args[2] << ".manifest\n"
                  << args[2] << ".manifest.sig\n";
        return 0;
    }
    // Everything else, including keygen or sign with the wrong number of arguments, is parsed as
    // image fields.
    ImageToolCommand command;
    if (!ParseImageToolArguments(args, command, error)) {
        std::cerr << "tarvik-image: " << error << "\n" << ImageToolUsage();
        return 2;
    }
    std::vector<uint8_t> image = BuildImage(command.spec);
    // An empty result is a failure only when a non-zero size was asked for; a spec of size 0
    // writes an empty file.
    if (image.empty() && command.spec.size != 0) {
        std::cerr << "tarvik-image: the fields do not make an image (checksum out of reach or"
                     " a table tag not 4 characters)\n";
        return 1;
    }
    std::ofstream out(command.outputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    // Checked after close, so a failed open, write or flush all end up here.
    if (!out) {
        std::cerr << "tarvik-image: cannot write " << command.outputPath << "\n";
        return 1;
    }
    // The 16-bit byte sum of the whole image, in hex with at least four digits.
    std::printf("%s: %zu bytes, sum 0x%04x\n", command.outputPath.c_str(), image.size(),
                ByteSum16(image.data(), image.size()));
    return 0;
}
