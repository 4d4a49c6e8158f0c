/*
 * Edits the file name shared with the load and save commands. OK copies the field into fileName
 * and ends the dialog with IDOK. Cancel puts back the name held when the dialog opened and ends it
 * with IDCANCEL. Browse fills the field from the desktop's open-file dialog.
 */
#include "ui/FileNameDlg.h"

#include <optional>

#include "window/Desktop.h"
#include "window/MessageBox.h"

namespace tarvik {

void CFileNameDlg::doDataExchange(platform::DataExchange& dx) { dx.text(kFileNameField, fileName); }

bool CFileNameDlg::onInitDialog() {
    // Saved first, so Cancel can restore the name even after Browse has changed fileName.
    nameWhenOpened_ = fileName;
    Dialog::onInitDialog();
    setDefaultButton(kOkButton);
    return true;
}

void CFileNameDlg::onCommand(int id, int notifyCode) {
    switch (id) {
        // The page's own OK button and the standard OK id both take the name from the field.
        case kOkButton:
        case platform::IDC_OK:
            takeFileName();
            break;
        case kCancelButton:
            onCancel();
            break;
        case kBrowseButton:
            browse();
            break;
        default:
            Dialog::onCommand(id, notifyCode);
            break;
    }
}

void CFileNameDlg::takeFileName() {
    cancelled = 0;
    updateData(true);
    endDialog(platform::kIDOK);
}

void CFileNameDlg::onCancel() {
    cancelled = 1;
    fileName = nameWhenOpened_;
    endDialog(platform::kIDCANCEL);
}

void CFileNameDlg::browse() {
    platform::OpenFileRequest request;
    request.owner = this;
    request.defaultExtension = ".bin";
    request.filterName = "BinFiles";
    request.filterPattern = "*.bin";
    request.flags = platform::kOFN_FILEMUSTEXIST | platform::kOFN_PATHMUSTEXIST |
                    platform::kOFN_CREATEPROMPT | platform::kOFN_NOTESTFILECREATE |
                    platform::kOFN_NOCHANGEDIR;
    std::optional<std::string> chosen = platform::CurrentDesktop().openFileDialog(request);
    // If the file dialog is cancelled, fileName and the field stay as they were.
    if (!chosen) return;
    fileName = *chosen;
    // Pushes the chosen name into the field. Cancel can still turn fileName back to
    // nameWhenOpened_.
    updateData(false);
}

}  // namespace tarvik
