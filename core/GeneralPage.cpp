/*
 * Builds bounded list lines and supplies the page used while no General page is bound. That page
 * is a single static Windowless object whose list, dialog and progress calls do nothing. Its boxes
 * go to the function installed by SetOwnerlessBoxes. With none installed, a box is written to
 * standard error and answered as Cancel, so callers see it as declined.
 */
#include "core/GeneralPage.h"

#include <cstdio>

#include "core/BoxKinds.h"

namespace tarvik {

std::string BoundedLine(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    // The label counts toward the limit: a 20-character label with a 100-character value is cut to
    // 99 characters.
    if (line.size() > kListLineChars) line.resize(kListLineChars);
    return line;
}

std::string IgnoredSettingLine(std::string_view item) {
    return "Setting ignored: " + std::string(item);
}

namespace {

OwnerlessBoxFunction ownerlessBoxes = nullptr;

class Windowless final : public GeneralPage {
  public:
    void appendStatusLine(std::string_view) override {}
    void insertStatusLineAtTop(std::string_view) override {}
    void fillRomList(const std::vector<std::string>&, std::string_view) override {}
    void fillNewImageList(const std::vector<std::string>&) override {}
    int showBox(std::string_view text, const char* caption, unsigned type) override {
        // Plain boxes take the same path as noted boxes, with an empty note.
        return showNotedBox(text, caption, type, {});
    }
    int showNotedBox(std::string_view text, const char* caption, unsigned type,
                     std::string_view note) override {
        if (ownerlessBoxes) return ownerlessBoxes(text, caption, type, note);
        // The note is printed first on its own line, then "caption: text"; a null caption prints
        // as "Tarvik".
        if (!note.empty())
            std::fprintf(stderr, "%.*s\n", static_cast<int>(note.size()), note.data());
        std::fprintf(stderr, "%s: %.*s\n", caption ? caption : "Tarvik",
                     static_cast<int>(text.size()), text.data());
        return kAnswerCancel;
    }
    bool showsStatusLines() const override { return false; }
    void repaint() override {}
    // Answers as a cancelled dialog, and leaves fileName unchanged.
    bool askFileName(std::string&) override { return false; }
    void presetFileName(const std::string&) override {}
    void askPassword(PasswordEntry&) override {}
    void wipePasswordKeys() override {}
    void showProgressWindow() override {}
    void hideProgressWindow() override {}
    void setProgress(int32_t) override {}
    // false tells callers that there is no bar to advance.
    bool stepProgress() override { return false; }
    void runSuccessDialog() override {}
};

}  // namespace

void SetOwnerlessBoxes(OwnerlessBoxFunction show) { ownerlessBoxes = show; }

GeneralPage& WindowlessGeneralPage() {
    static Windowless page;
    return page;
}

}  // namespace tarvik
