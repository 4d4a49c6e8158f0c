#pragma once
// The simulated notebook behind the platform layer's notebook interface: its
// profile, flash driver and service state, all kept in the machine directory.
// It holds no state of its own; one object serves any directory.

#include "base/Notebook.h"

namespace machine {

class SimulatedNotebook : public base::Notebook {
  public:
    bool prepare(const std::string& dir) override;
    std::string notANotebookReason(const std::string& dir) override;
    std::vector<std::string> damagedFiles(const std::string& dir) override;
    std::vector<std::string> profileProblems(const std::string& dir) override;

    base::NotebookOsVersion osVersion(const std::string& dir) override;
    bool win9xFamily(const std::string& dir) override;
    base::NotebookPower power(const std::string& dir) override;
    bool shutdownPrivilegeHeld(const std::string& dir) override;
    bool hasFault(const std::string& dir, const std::string& name) override;

    std::shared_ptr<base::NotebookDriver> loadDriver(const std::string& dir,
                                                     base::NotebookDriverKind kind) override;
    bool isGenuineDriverFile(const std::string& path, const std::string& name) override;
    std::string driversDir(const std::string& dir) override;

    bool serviceRunning(const std::string& dir, const std::string& name) override;
    bool markServiceRunning(const std::string& dir, const std::string& name,
                            const std::string& driverPath) override;
    bool markServiceStopped(const std::string& dir, const std::string& name) override;
    bool serviceManagerOpenRefused(const std::string& dir) override;
    void resetProcessRecords() override;
};

// One notebook for the whole process, for main() and the tools.
SimulatedNotebook& TheSimulatedNotebook();

}  // namespace machine
