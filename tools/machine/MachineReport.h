#pragma once
// The text that "tarvik-machine show" prints about a machine directory.

#include <string>

namespace tarvik::machinetool {

// ROM identification, profile, BIOS settings, services and registry values of
// the machine directory installed as the platform environment.
std::string DescribeMachine(const std::string& dir);

// Runs the tool: "create DIR", "show DIR", "reset DIR". Writes to out and err,
// returns the exit code.
int RunMachineTool(int argc, const char* const* argv, std::string& out, std::string& err);

}  // namespace tarvik::machinetool
