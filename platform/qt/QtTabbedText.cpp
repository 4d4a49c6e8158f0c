/*
 * Turns tab-separated message text into an HTML table. Lines splits the text at newlines. TabCells
 * gives each line's runs with the stop they start at. The highest stop sets the column count, and
 * each run spans the columns up to the next run's stop, or up to the end for the last run, so that
 * runs at the same stop line up from row to row.
 */
#include "platform/qt/QtTabbedText.h"

#include <algorithm>
#include <vector>

#include "platform/window/TabStops.h"

namespace platform {

namespace {

// Blanks kept as they are, and a gap before the next column.
QString CellHtml(const std::string& text, bool gapAfter) {
    // Escaping comes before the blanks become &nbsp;, so the ampersands that step adds are not
    // escaped a second time.
    QString html = QString::fromStdString(text).toHtmlEscaped();
    html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    if (gapAfter) html += QStringLiteral("&nbsp;&nbsp;");
    // Only a last cell with empty text gets here empty, since other cells carry the gap; the lone
    // &nbsp; gives it some content.
    return html.isEmpty() ? QStringLiteral("&nbsp;") : html;
}

// A trailing newline adds no empty line, "a\n\nb" gives "a", "" and "b", and empty text gives no
// lines at all.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

bool HasTabs(std::string_view text) { return text.find('\t') != std::string_view::npos; }

QString TabbedTextHtml(std::string_view text) {
    std::vector<std::vector<TabCell>> rows;
    int columns = 1;
    for (std::string_view line : Lines(text)) {
        rows.push_back(TabCells(line));
        // The table needs one column more than the highest stop: stops 0 and 2 give 3 columns.
        columns = std::max(columns, rows.back().back().stop + 1);
    }
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const std::vector<TabCell>& cells : rows) {
        html += QStringLiteral("<tr>");
        for (size_t i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            // With stops 0 and 2 in a 4-column table, the first cell spans 2 - 0 = 2 columns and
            // the last spans 4 - 2 = 2.
            const int span = (last ? columns : cells[i + 1].stop) - cells[i].stop;
            html += QStringLiteral("<td colspan=\"%1\">").arg(span) +
                    CellHtml(cells[i].text, !last) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace platform
