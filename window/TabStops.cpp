/*
 * Lays out message-box text on tab stops every kTabStopChars columns. Each byte that is not a
 * UTF-8 continuation byte counts as one column, so a multi-byte character advances the column by
 * one. TabCells splits a line into the runs between tabs, and ExpandTabs pads each tab with blanks
 * up to the next stop.
 */
#include "window/TabStops.h"

namespace platform {

namespace {

bool StartsCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::vector<TabCell> TabCells(std::string_view line) {
    std::vector<TabCell> cells(1);
    int column = 0;
    for (char c : line) {
        if (c == '\t') {
            // Always moves to the next stop strictly after the column: column 3 gives 8, and
            // column 8 gives 16.
            column = (column / kTabStopChars + 1) * kTabStopChars;
            // The first tab always opens a new cell, so the leading cell stays at stop 0 even when
            // empty; further tabs after an empty cell only move its stop, e.g. "a\t\tb" gives
            // {0,"a"} and {2,"b"}.
            if (!cells.back().text.empty() || cells.size() == 1) cells.emplace_back();
            cells.back().stop = column / kTabStopChars;
            continue;
        }
        cells.back().text += c;
        if (StartsCodePoint(c)) ++column;
    }
    // A trailing tab would leave an empty last cell, which is dropped.
    if (cells.size() > 1 && cells.back().text.empty()) cells.pop_back();
    return cells;
}

std::string ExpandTabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int column = 0;
    for (char c : text) {
        if (c == '\t') {
            const int next = (column / kTabStopChars + 1) * kTabStopChars;
            out.append(static_cast<size_t>(next - column), ' ');
            column = next;
        } else {
            out += c;
            // A line feed restarts the column count, so stops are measured per line.
            column = c == '\n' ? 0 : column + (StartsCodePoint(c) ? 1 : 0);
        }
    }
    return out;
}

}  // namespace platform
