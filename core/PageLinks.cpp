/*
 * Holds the process-wide General page links and writes lines to its "Program Status" list, cutting
 * each to kListLineChars; with no list bound, both writers return without output.
 */
#include "core/PageLinks.h"

#include "platform/window/ListBox.h"

namespace tarvik {

GeneralPageLinks generalPage;

void AppendStatusLine(std::string_view text) {
    platform::ListBox* list = generalPage.programStatus;
    if (!list) return;
    int n = list->getCount();
    // Inserting at the old count appends, so n then indexes the new line, which setCurSel selects.
    list->insertString(n, text.substr(0, kListLineChars));
    list->setCurSel(n);
}

void InsertStatusLineAtTop(std::string_view text) {
    platform::ListBox* list = generalPage.programStatus;
    if (!list) return;
    list->insertString(list->getTopIndex(), text.substr(0, kListLineChars));
}

std::string BoundedLine(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    // For example, a 60-character label with a 50-character value keeps only the first 99
    // characters.
    if (line.size() > kListLineChars) line.resize(kListLineChars);
    return line;
}

}  // namespace tarvik
