#pragma once
// A message-box text with tabs as rich text: each tab stop one column of a
// table, so that runs after tabs line up as the system's boxes show them.

#include <QFontMetrics>
#include <QString>
#include <string_view>

namespace platform {

// The message box's property that keeps its text as the program gave it.
inline constexpr char kPlainTextProperty[] = "tarvikPlainText";

// True when a tab on some line has text after it (a column that needs the
// table); tabs at the end of a line show nothing.
bool HasTabColumns(std::string_view text);
// The text as an HTML table whose columns are the tab stops, eight average
// characters of the font apart: each run starts at the stop right of the text
// before it, as the system's boxes expand tabs; blanks kept.
QString TabbedTextHtml(std::string_view text, const QFontMetrics& metrics);

}  // namespace platform
