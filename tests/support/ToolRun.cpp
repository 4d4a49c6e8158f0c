#include "tests/support/ToolRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace tarvik::testing {

ToolRun RunTool(const std::string& tool, const std::string& arguments) {
    ToolRun run;
    const std::string command = tool + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace tarvik::testing
