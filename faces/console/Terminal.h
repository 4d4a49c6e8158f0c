#pragma once
// The standard streams as the OS backend sees them: whether each one is a
// terminal (a console window on Windows), and dropping keys typed ahead.

namespace platform {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();

// Drops what was typed on the terminal and not yet read; nothing when standard
// input is no terminal.
void DiscardTerminalInput();

// Gives the program the standard streams it lacks: a windowed Windows program
// attaches to the console it was started from or, when consoleFace asks for
// one, opens a console of its own. Streams it was handed (files, pipes, a
// console) stay as they are. Nothing on Linux.
void ConnectConsole(bool consoleFace);

}  // namespace platform
