#pragma once
// The standard streams as the OS backend sees them: whether each one is a
// terminal (a console window on Windows), and dropping keys typed ahead.

namespace platform {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();

// Drops what was typed on the terminal and not yet read; nothing when standard
// input is no terminal.
void DiscardTerminalInput();

}  // namespace platform
