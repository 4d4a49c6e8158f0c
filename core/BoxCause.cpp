/*
 * Wraps a box's cause into list lines and decides where the cause shows. ShowBoxWithCause passes
 * the cause through CauseAsStatus. When the page shows status lines, CauseAsStatus writes the
 * cause there and returns an empty note; otherwise the cause comes back unchanged as the box's
 * note.
 */
#include "core/BoxCause.h"

namespace tarvik {

std::vector<std::string> WrappedListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        // Runs of spaces yield empty words, which the inner loop skips, so they never produce
        // blank lines.
        const size_t blank = text.find(' ', at);
        std::string_view word =
            text.substr(at, blank == std::string_view::npos ? blank : blank - at);
        at = blank == std::string_view::npos ? text.size() : blank + 1;
        while (!word.empty()) {
            // A word that starts a line gets the full width; a later word needs one more character
            // for the space. With a 90-character line, room is 99-90-1 = 8, so a 9-character word
            // pushes the line out and starts a new one.
            const size_t room = line.empty() ? kListLineChars : kListLineChars - line.size() - 1;
            if (line.size() < kListLineChars && word.size() <= room) {
                line += line.empty() ? "" : " ";
                line += word;
                break;
            }
            if (!line.empty()) {
                lines.push_back(std::move(line));
                line.clear();
                continue;
            }
            // Reached only on an empty line with a word that is too long. A 150-character word
            // becomes a 99-character line, and its last 51 characters go round the loop again.
            lines.emplace_back(word.substr(0, kListLineChars));
            word.remove_prefix(kListLineChars);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string_view CauseAsStatus(GeneralPage& page, std::string_view cause) {
    if (!page.showsStatusLines()) return cause;
    for (const std::string& line : WrappedListLines(cause)) page.appendStatusLine(line);
    return {};
}

int ShowBoxWithCause(GeneralPage& page, std::string_view text, const char* caption, unsigned type,
                     std::string_view cause) {
    return page.showNotedBox(text, caption, type, CauseAsStatus(page, cause));
}

}  // namespace tarvik
