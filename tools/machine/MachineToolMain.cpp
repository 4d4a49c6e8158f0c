// tarvik-machine: create, show or reset a simulated notebook.

#include <cstdio>
#include <string>

#include "tools/machine/MachineReport.h"

int main(int argc, char** argv) {
    std::string out, err;
    int code = tarvik::machinetool::RunMachineTool(argc, argv, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
