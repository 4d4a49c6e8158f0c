#pragma once
// Texts from images, files and servers shown on the console as text, never as
// terminal commands: control bytes (C0, DEL, C1 written in UTF-8), invisible
// format characters (bidirectional controls, zero-width characters) and bytes
// that are not UTF-8 are written as \xNN, byte by byte.

#include <string>
#include <string_view>

namespace platform {

// One console line: every control byte is escaped, line breaks and tabs too,
// so the text can never start a line of its own.
std::string EscapeConsoleLine(std::string_view text);

// A message box's text: as EscapeConsoleLine, except that its line feeds and
// tabs are kept as the box's own layout.
std::string EscapeConsoleBoxText(std::string_view text);

}  // namespace platform
