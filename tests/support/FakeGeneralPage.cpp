/*
 * Stands in for the General page: status and ROM lines go into real list boxes, message boxes go
 * to the platform call with `page` as owner, and the file-name dialog answers from a queue. The
 * constructor binds the fake to the process context, and the destructor unbinds it only if it is
 * still bound.
 */
#include "tests/support/FakeGeneralPage.h"

#include "core/ProcessState.h"
#include "window/MessageBox.h"

namespace tarvik::testing {

FakeGeneralPage::FakeGeneralPage() { bind(); }

FakeGeneralPage::~FakeGeneralPage() {
    // A later fake may have bound itself since; that one stays bound.
    if (process.generalPage == this) process.generalPage = nullptr;
}

void FakeGeneralPage::bind() { process.generalPage = this; }

void FakeGeneralPage::appendStatusLine(std::string_view text) {
    // Inserting at the count puts the line last, and the selection follows it to the newest line.
    const int n = programStatus.getCount();
    programStatus.insertString(n, ListLine(text));
    programStatus.setCurSel(n);
}

void FakeGeneralPage::insertStatusLineAtTop(std::string_view text) {
    // Inserted at the first visible index, which is not index 0 once the list has scrolled.
    programStatus.insertString(programStatus.getTopIndex(), ListLine(text));
}

void FakeGeneralPage::fillRomList(const std::vector<std::string>& lines,
                                  std::string_view lastLine) {
    romBiosInfo.resetContent();
    for (const std::string& line : lines) romBiosInfo.addString(ListLine(line));
    if (!lastLine.empty()) romBiosInfo.insertString(-1, ListLine(lastLine));
}

void FakeGeneralPage::fillNewImageList(const std::vector<std::string>& lines) {
    newBiosInfo.resetContent();
    for (const std::string& line : lines) newBiosInfo.addString(ListLine(line));
}

int FakeGeneralPage::showBox(std::string_view text, const char* caption, unsigned type) {
    return platform::ShowMessageBox(ownsBoxes ? &page : nullptr, text, caption, type);
}

int FakeGeneralPage::showNotedBox(std::string_view text, const char* caption, unsigned type,
                                  std::string_view note) {
    return platform::ShowMessageBox(ownsBoxes ? &page : nullptr, text, caption, type, note);
}

bool FakeGeneralPage::askFileName(std::string& name) {
    if (!dialog.present) return false;
    // Every call counts as a run; an empty queue leaves fileName as it was and sets cancelled.
    ++dialog.runs;
    dialog.cancelled = dialog.answers.empty() ? 1 : 0;
    if (dialog.cancelled) return false;
    dialog.fileName = dialog.answers.front();
    dialog.answers.pop_front();
    name = dialog.fileName;
    return true;
}

void FakeGeneralPage::presetFileName(const std::string& name) {
    if (!dialog.present) return;
    dialog.fileName = name;
    dialog.cancelled = 0;
}

}  // namespace tarvik::testing
