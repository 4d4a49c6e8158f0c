#pragma once
// The life of the process: single instance, options, run mode, main window, teardown.

#include <string_view>

#include "ui/MainWindowHost.h"

namespace tarvik {

inline constexpr std::string_view kInstanceMutexName = "Tarvik";
inline constexpr std::string_view kAlreadyRunningText = "Tarvik have been running !";
inline constexpr std::string_view kMutexFailedText =
    "Tarvik cannot start: the instance mutex \"Tarvik\" cannot be created.";

// Sets ownImageFileName to the program's whole base name followed by ".exe". A
// cut name could open another package's file, so the name is never cut.
void SetOwnImageFileName();

// Runs the whole start sequence with args (the command line without the
// program's path) and returns the process exit status (RunOutcome): 0 when the
// ROM was programmed and verified or nothing was asked of the flash, 1 when
// nothing was changed, 2 when the ROM may have changed and is not verified. makeMainWindow may be
// empty or return null: no window runs.
int RunStartRoutine(std::string_view args, const MainWindowFactory& makeMainWindow);

}  // namespace tarvik
