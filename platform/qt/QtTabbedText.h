#pragma once
// A message-box text with tabs as rich text: each tab stop one column of a
// table, so that runs after tabs line up as the system's boxes show them.

#include <QString>
#include <string_view>

namespace platform {

// The message box's property that keeps its text as the program gave it.
inline constexpr char kPlainTextProperty[] = "tarvikPlainText";

// True when the text holds a tab (and so needs the table).
bool HasTabs(std::string_view text);
// The text as an HTML table: one row per line, each run in the column of the
// tab stop it starts at, spanning up to the next run; blanks kept.
QString TabbedTextHtml(std::string_view text);

}  // namespace platform
