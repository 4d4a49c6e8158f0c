#pragma once
// The "General" page: the load, save and program commands and the three lists.
// Building the page object is the program's start-up hardware work; destroying
// it releases the image buffers and removes the driver service.

#include "ui/FileNameDlg.h"
#include "ui/GeneralPageWindows.h"
#include "ui/PasswordDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/WaitDlg.h"
#include "window/PropertySheet.h"

namespace tarvik {

class CGenProPage : public platform::PropertyPage {
  public:
    static constexpr int kTemplateId = 107;

    enum ControlId : int {
        kLoadBiosFile = 1001,
        kRomBiosInfo = 1002,
        kProgramStatus = 1003,
        kSaveRomToFile = 1004,
        kProgramBios = 1005,
        kNewBiosInfo = 1006,
        kMakerNotice = 1010,
    };

    // Binds the page (its dialogs now, its window and lists once it exists) as
    // the General page of the context. Clears the shared status word, installs the driver service,
    // reads the ROM, checks the setup password and creates the hidden progress window of the
    // running system. Failures leave their bits in startupStatus.
    CGenProPage();
    // Releases imageBuffer and romCopy and, unless another instance was
    // running at start, removes the driver service.
    ~CGenProPage() override;

    CProgressDlg& progressDialog() { return progress_; }
    CWaitDlg& waitDialog() { return wait_; }
    CFileNameDlg& fileNameDialog() { return fileName_; }
    CPasswordDlg& passwordDialog() { return password_; }
    GeneralPageWindows& windows() { return windows_; }

  protected:
    // Binds the page's window and its three lists.
    bool onInitDialog() override;
    void onCommand(int id, int notifyCode) override;
    void onDestroy() override;

  private:
    void doStartupWork();

    CProgressDlg progress_;
    CWaitDlg wait_;
    CFileNameDlg fileName_;
    CPasswordDlg password_;
    GeneralPageWindows windows_;
};

}  // namespace tarvik
