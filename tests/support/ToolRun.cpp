/*
 * Runs the tool with its arguments through /bin/sh -c, with standard error merged into standard
 * output. Output is read for at most two minutes, then the exit code is awaited for one more
 * second; a shell that cannot start leaves the defaults.
 */
#include "tests/support/ToolRun.h"

#include "tests/support/ChildProcess.h"

namespace tarvik::testing {

ToolRun RunTool(const std::string& tool, const std::string& arguments) {
    constexpr std::chrono::minutes kBound(2);
    ToolRun run;
    ChildProcess shell;
    if (!shell.start({"/bin/sh", "-c", tool + " " + arguments},
                     {.pipeStdout = true, .stderrToStdout = true})) {
        return run;
    }
    run.output = shell.readAll(kBound);
    run.exitCode = shell.waitForExit(1000);
    return run;
}

}  // namespace tarvik::testing
