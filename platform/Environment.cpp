/*
 * Keeps one process-wide Environment in a function-local static and installs, reads or clears it.
 * InitEnvironment first clears any earlier environment and its system state. It then has the
 * notebook prepare the machine directory and confirms that the system32 directory exists. Only
 * then does it copy the environment in and switch the clock.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Clock.h"
#include "platform/SystemState.h"

namespace platform {

namespace {

Environment& Installed() {
    static Environment environment;
    return environment;
}

}  // namespace

std::string DefaultMachineDir() {
    const char* fromEnvironment = std::getenv("TARVIK_MACHINE");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : ".";
    return base + "/.local/share/tarvik/machine";
}

bool InitEnvironment(const Environment& environment) {
    // This runs before any check, so every false return leaves the empty environment, the system
    // clock and a reset system state.
    ResetEnvironment();
    if (environment.machineDir.empty() || !environment.notebook) return false;
    if (!environment.notebook->prepare(environment.machineDir)) return false;
    // The Windows directory tree the platform layer writes into.
    std::error_code error;
    // Errors from create_directories are ignored here; the is_directory test below decides whether
    // setup worked.
    std::filesystem::create_directories(environment.machineDir + "/windows/system32/drivers",
                                        error);
    std::filesystem::create_directories(environment.machineDir + "/locks", error);
    if (!std::filesystem::is_directory(environment.machineDir + "/windows/system32", error)) {
        return false;
    }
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
