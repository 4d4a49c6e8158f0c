#pragma once
// The programming run: carries the kept data areas into the loaded image, checks
// the battery, asks the user, verifies the image and has the BIOS program the
// flash ROM, on the NT route on a worker thread while a tick thread keeps the
// progress bar moving.

#include <cstdint>
#include <string>

#include "core/ProgramOutcome.h"
#include "window/Messages.h"
#include "window/Window.h"

namespace tarvik {

class GeneralPage;
struct ProgramSnapshot;

// Posted to the main window by the tick thread (both parameters 0); the main
// window answers it with OnProgressStep().
inline constexpr uint32_t ProgressStepMessage = platform::kWM_USER + 107;
// Upper end of the progress bar's range (its lower end is 0).
inline constexpr int32_t progressRange = 80000;

// The PROGRAM BIOS command (also started by the automatic run and the online
// watch). Every outcome is shown to the user and returned (for the exit
// status). Does nothing while a run is already in progress (NotProgrammed).
ProgramOutcome OnProgramBios();

// True from the start to the end of OnProgramBios. Commands that use the driver
// channel or the loaded image, and anything else that must not start during a
// run, check this first.
bool ProgramRunInProgress();

// Programs the snapshot's new image and returns true when the BIOS reported
// success: directly on the 9x route; on the NT route on a worker thread that
// owns the snapshot, while the calling (main) thread handles the messages and
// the desktop's input and a tick thread posts ProgressStepMessage; the page's
// progress bar shows the way. A thread that cannot be started gives a failure.
// On both routes the main window is disabled under a busy cursor meanwhile, and
// a close is refused with the status line "Writing the BIOS: the program cannot
// close now !!" (on the 9x route once the write is done), never carried out.
bool ProgramWithProgress(GeneralPage& page, const ProgramSnapshot& snapshot);

// Thread procedures of the NT route. The worker programs the snapshot it is
// handed, signals that it is done and returns 1 when the BIOS reported success,
// else 0; its starter reads the result after the join. The ticker posts
// ProgressStepMessage to the window, at most one pending at a time, until the
// run stops it, and returns 0.
uint32_t ProgramThreadProc(const ProgramSnapshot& snapshot);
uint32_t ProgressTickThreadProc(platform::WindowHandle mainWindow);

// The main window's handling of ProgressStepMessage: advances the progress bar
// by its step (past the top it starts again from 0) and repaints the bar and
// the main window at once. A tick left over from a finished run does nothing.
void OnProgressStep();

// The battery check of the run: false when the system cannot report its power
// status, cannot tell the charge, the charge is below 20 %, or the battery flag
// byte is exactly 128 (no battery) or 4 (critical).
bool BatteryCheckPasses();
// The battery's level and what to do when the check fails.
std::string BatteryCause();

// Tests: lets only the next `starts` thread starts of runs succeed (-1: all).
void SetRunThreadStartsForTesting(int starts);

}  // namespace tarvik
