#pragma once
// Runs one of the built command-line tools through the shell and keeps what it
// printed (standard output and error together) and its exit status. A tool
// still running after two minutes is killed.

#include <string>

namespace tarvik::testing {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not end by itself
    std::string output;
};

// tool is the tool's path; arguments are passed to the shell as written.
ToolRun RunTool(const std::string& tool, const std::string& arguments);

}  // namespace tarvik::testing
