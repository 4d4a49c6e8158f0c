/*
 * Installs and resets the process-wide environment that the platform layer reads.
 * InitEnvironmentReporting first forgets any previous environment and checks the settings. It then
 * has the notebook refuse a foreign folder and prepare the directory, and tidies and creates the
 * Windows tree. Only after that does it bind the notebook, store the environment and switch the
 * clock, so any failure leaves the reset state behind.
 */
#include "os/Environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/Clock.h"
#include "base/TempFiles.h"
#include "os/NotebookCheck.h"
#include "os/SystemState.h"

namespace platform {

namespace {

Environment& Installed() {
    static Environment environment;
    return environment;
}

}  // namespace

std::string DefaultMachineDir() {
    const char* fromEnvironment = std::getenv("TARVIK_MACHINE");
    std::string dir;
    // A TARVIK_MACHINE that is set but empty counts as unset; without HOME the default falls under
    // the current directory.
    if (fromEnvironment && *fromEnvironment) {
        dir = fromEnvironment;
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home && *home ? home : ".") + "/.local/share/tarvik/machine";
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    // When the absolute path cannot be formed, the directory is returned as given, possibly
    // relative.
    return error ? dir : absolute.lexically_normal().string();
}

bool InitEnvironment(const Environment& environment) {
    std::string error;
    return InitEnvironmentReporting(environment, error);
}

bool InitEnvironmentReporting(const Environment& environment, std::string& problem) {
    // Resetting first means a failed call never leaves an earlier environment installed.
    ResetEnvironment();
    problem.clear();
    if (environment.machineDir.empty()) {
        problem = "no machine directory is given";
        return false;
    }
    if (!environment.notebook) {
        problem = "no notebook is given";
        return false;
    }
    base::Notebook& notebook = *environment.notebook;
    if (!environment.adoptFolder) {
        // An empty reason means the folder is acceptable as a notebook.
        problem = notebook.notANotebookReason(environment.machineDir);
        if (!problem.empty()) return false;
    }
    if (!notebook.prepare(environment.machineDir)) {
        problem = "the machine directory " + environment.machineDir + " cannot be set up";
        for (const std::string& damaged : DamagedNotebookFiles(notebook, environment.machineDir)) {
            problem += "\n" + damaged;
        }
        return false;
    }
    // Temporaries left by writers that died (a kill during a write).
    base::RemoveStaleTemporariesIn(environment.machineDir + "/windows");
    // The Windows directory tree the platform layer writes into.
    std::error_code error;
    // Errors from these creations are not reported; the system32 check below is what decides
    // success.
    std::filesystem::create_directories(environment.machineDir + "/windows/system32/drivers",
                                        error);
    std::filesystem::create_directories(environment.machineDir + "/locks", error);
    if (!std::filesystem::is_directory(environment.machineDir + "/windows/system32", error)) {
        problem = environment.machineDir + "/windows/system32: cannot be made";
        return false;
    }
    // The environment is stored only after every check has passed, so a failing call never
    // installs it.
    notebook.bind(environment.machineDir);
    Installed() = environment;
    base::UseClock(environment.clock);
    return true;
}

const Environment& CurrentEnvironment() { return Installed(); }

void ResetEnvironment() {
    Installed() = Environment{};
    base::UseClock(nullptr);
    ResetSystemState();
}

}  // namespace platform
