// tarvik-package PROGRAM IMAGE OUT: the program followed by "QUILLMAR", CR LF and the image.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/package/Package.h"

int main(int argc, char** argv) {
    std::string err;
    const int status =
        tarvik::package::RunPackageTool(std::vector<std::string>(argv + 1, argv + argc), err);
    std::fputs(err.c_str(), stderr);
    return status;
}
