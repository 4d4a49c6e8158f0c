#include "faces/qt/QtTabbedText.h"

#include <algorithm>
#include <vector>

#include "window/TabStops.h"

namespace platform {

namespace {

// One run of a line and the tab stop it starts at, in stops of stopPixels.
struct PlacedRun {
    int stop = 0;
    QString text;
};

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

// The runs of a line as the system's boxes place them: a tab goes to the next
// stop right of the text before it.
std::vector<PlacedRun> PlaceRuns(std::string_view line, const QFontMetrics& metrics,
                                 int stopPixels) {
    std::vector<PlacedRun> runs(1);
    int x = 0;
    for (const TabCell& cell : TabCells(line)) {
        if (cell.stop > 0) {
            const int stop = std::max(x / stopPixels + 1, cell.stop);
            x = stop * stopPixels;
            runs.push_back({stop, QString()});
        }
        runs.back().text = QString::fromStdString(cell.text);
        x += metrics.horizontalAdvance(runs.back().text);
    }
    return runs;
}

// Blanks kept as they are, and no break inside.
QString CellHtml(const QString& text) {
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return html.isEmpty() ? QStringLiteral("&nbsp;") : html;
}

// Consecutive lines with tab columns as one table: columns of one stop each,
// fixed, and a last one that takes the rest.
QString TableHtml(const std::vector<std::vector<PlacedRun>>& rows, int stopPixels) {
    int stops = 1;
    for (const std::vector<PlacedRun>& runs : rows) stops = std::max(stops, runs.back().stop + 1);
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr>");
    for (int i = 0; i < stops; ++i)
        html += QStringLiteral("<td width=\"%1\"></td>").arg(stopPixels);
    html += QStringLiteral("<td></td></tr>");
    for (const std::vector<PlacedRun>& runs : rows) {
        html += QStringLiteral("<tr>");
        for (size_t i = 0; i < runs.size(); ++i) {
            const bool last = i + 1 == runs.size();
            const int span = (last ? stops + 1 : runs[i + 1].stop) - runs[i].stop;
            html += QStringLiteral("<td colspan=\"%1\">").arg(span) + CellHtml(runs[i].text) +
                    QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

bool HasTabColumns(std::string_view text) {
    for (std::string_view line : Lines(text)) {
        if (TabCells(line).size() > 1) return true;
    }
    return false;
}

QString TabbedTextHtml(std::string_view text, const QFontMetrics& metrics) {
    const int stopPixels = std::max(1, kTabStopChars * metrics.averageCharWidth());
    QString html;
    std::vector<std::vector<PlacedRun>> table;
    for (std::string_view line : Lines(text)) {
        std::vector<PlacedRun> runs = PlaceRuns(line, metrics, stopPixels);
        if (runs.size() > 1) {
            table.push_back(std::move(runs));
            continue;
        }
        if (!table.empty()) html += TableHtml(table, stopPixels);
        table.clear();
        html += QStringLiteral("<p style=\"margin:0\">") + CellHtml(runs.front().text) +
                QStringLiteral("</p>");
    }
    if (!table.empty()) html += TableHtml(table, stopPixels);
    return html;
}

}  // namespace platform
