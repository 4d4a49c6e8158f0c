#include "faces/console/Terminal.h"

#include <windows.h>

namespace platform {

namespace {

// A console handle has a console mode; a pipe or a file has none.
bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

void DiscardTerminalInput() {
    if (StandardInputIsTerminal()) ::FlushConsoleInputBuffer(::GetStdHandle(STD_INPUT_HANDLE));
}

}  // namespace platform
