/*
 * POSIX forms of the terminal checks: isatty on the standard descriptors, and tcflush dropping
 * unread terminal input.
 */
#include "faces/console/Terminal.h"

#include <termios.h>
#include <unistd.h>

namespace platform {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void DiscardTerminalInput() {
    if (StandardInputIsTerminal()) tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace platform
