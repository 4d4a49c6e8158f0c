#pragma once
// The General page as the commands see it, built from the page's window, its
// three lists and its dialogs. Every part may be absent (null, or a dialog
// whose window does not exist): what it would show is then not shown, and
// boxes have no owner while the page has no window.

#include "core/GeneralPage.h"

namespace platform {
class ListBox;
class ProgressBar;
class Window;
}  // namespace platform

namespace tarvik {

class CFileNameDlg;
class CPasswordDlg;
class CProgressDlg;
class CWaitDlg;

class GeneralPageWindows : public GeneralPage {
  public:
    struct Lists {
        platform::ListBox* romBiosInfo = nullptr;    // control 1002
        platform::ListBox* programStatus = nullptr;  // control 1003
        platform::ListBox* newBiosInfo = nullptr;    // control 1006
    };

    // The page's window and lists while that window exists.
    void bindWindow(platform::Window* page, const Lists& lists);
    void unbindWindow() { bindWindow(nullptr, Lists{}); }

    CFileNameDlg* fileNameDialog = nullptr;
    CPasswordDlg* passwordDialog = nullptr;
    // The progress window of the running system is whichever of these exists.
    CProgressDlg* progressDialog = nullptr;
    CWaitDlg* waitDialog = nullptr;

    platform::Window* window() const { return page_; }
    // The progress window that exists, else null; its bar (NT route), else null.
    platform::Window* progressWindow() const;
    platform::ProgressBar* progressBar() const;

    void appendStatusLine(std::string_view text) override;
    void insertStatusLineAtTop(std::string_view text) override;
    void fillRomList(const std::vector<std::string>& lines, std::string_view lastLine) override;
    void fillNewImageList(const std::vector<std::string>& lines) override;
    int showBox(std::string_view text, const char* caption, unsigned type) override;
    int showNotedBox(std::string_view text, const char* caption, unsigned type,
                     std::string_view note) override;
    bool showsStatusLines() const override { return lists_.programStatus != nullptr; }
    void repaint() override;
    bool askFileName(std::string& fileName) override;
    void presetFileName(const std::string& fileName) override;
    void askPassword(PasswordEntry& entry) override;
    void wipePasswordKeys() override;
    void showProgressWindow() override;
    void hideProgressWindow() override;
    void setProgress(int32_t position) override;
    bool stepProgress() override;
    void runSuccessDialog() override;

  private:
    platform::Window* page_ = nullptr;
    Lists lists_;
};

}  // namespace tarvik
