#pragma once
// The simulated notebook behind the platform layer's notebook interface: its
// profile, flash driver and service state, all kept in the machine directory.
// The set-up calls take any directory; the questions are about the directory
// the notebook is bound to. The profile is read again only when it changes.

#include <mutex>
#include <string>

#include "base/Notebook.h"

namespace machine {

class SimulatedNotebook : public base::Notebook {
  public:
    bool prepare(const std::string& dir) override;
    std::string notANotebookReason(const std::string& dir) override;
    std::vector<std::string> damagedFiles(const std::string& dir) override;
    std::vector<std::string> profileProblems(const std::string& dir) override;

    void bind(const std::string& dir) override;

    base::NotebookOsVersion osVersion() override;
    bool win9xFamily() override;
    base::NotebookPower power() override;
    bool shutdownPrivilegeHeld() override;
    bool hasFault(const std::string& name) override;

    std::shared_ptr<base::NotebookDriver> loadDriver(base::NotebookDriverKind kind) override;
    bool isGenuineDriverFile(const std::string& path, const std::string& name) override;
    std::string driversDir() override;

    bool serviceRunning(const std::string& name) override;
    bool markServiceRunning(const std::string& name, const std::string& driverPath) override;
    bool markServiceStopped(const std::string& name) override;
    bool serviceManagerOpenRefused() override;
    void resetProcessRecords() override;

  private:
    std::string dir() const;

    mutable std::mutex mutex_;
    std::string dir_;
};

// One notebook for the whole process, for main() and the tools.
SimulatedNotebook& TheSimulatedNotebook();

}  // namespace machine
