#include "faces/console/Terminal.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

// A console handle has a console mode; a pipe or a file has none.
bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

bool HasHandle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Points the C stream and the standard handle `which` at the console device.
void OpenOnConsole(const char* device, const char* mode, FILE* stream, DWORD which) {
    if (std::freopen(device, mode, stream) == nullptr) return;
    ::SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

void DiscardTerminalInput() {
    if (StandardInputIsTerminal()) ::FlushConsoleInputBuffer(::GetStdHandle(STD_INPUT_HANDLE));
}

void ConnectConsole(bool consoleFace) {
    const bool input = HasHandle(STD_INPUT_HANDLE);
    const bool output = HasHandle(STD_OUTPUT_HANDLE);
    const bool error = HasHandle(STD_ERROR_HANDLE);
    if (input && output && error) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && !(consoleFace && ::AllocConsole())) return;
    if (!input) OpenOnConsole("CONIN$", "r", stdin, STD_INPUT_HANDLE);
    if (!output) OpenOnConsole("CONOUT$", "w", stdout, STD_OUTPUT_HANDLE);
    if (!error) OpenOnConsole("CONOUT$", "w", stderr, STD_ERROR_HANDLE);
}

}  // namespace platform
