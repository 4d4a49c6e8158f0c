// tarvik-package PROGRAM IMAGE OUT: the program followed by "QUILLMAR", CR LF and the image.

#include <iostream>

#include "tools/package/Package.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tarvik-package PROGRAM IMAGE OUT\n";
        return 2;
    }
    std::string error;
    if (!tarvik::package::WritePackage(argv[1], argv[2], argv[3], error)) {
        std::cerr << "tarvik-package: " << error << "\n";
        return 1;
    }
    return 0;
}
