// tarvik-machine: create, show or reset a simulated notebook.

#include <cstdio>
#include <string>

#include "tools/machine/MachineReport.h"

int main(int argc, char** argv) {
    // --version is recognized only as the sole argument; everything else goes to RunMachineTool.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::fputs("tarvik-machine " TARVIK_VERSION "\n", stdout);
        return 0;
    }
    std::string out, err;
    int code = tarvik::machinetool::RunMachineTool(argc, argv, out, err);
    // Normal output is printed before errors, and either string may be empty.
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
