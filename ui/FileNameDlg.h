#pragma once
// "Edit File Name": asks the load and save commands for a file name, which it
// remembers from one use to the next.

#include <cstdint>
#include <string>

#include "window/Dialog.h"

namespace tarvik {

class CFileNameDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 129;
    enum ControlId : int {
        kFileNameField = 1005,
        kOkButton = 1006,
        kCancelButton = 1007,
        kBrowseButton = 1008,
    };

    CFileNameDlg() : Dialog(kTemplateId) {}

    // Runs the dialog modally; cancelled and fileName then tell the outcome.
    void runModal() { doModal(); }

    std::string fileName;
    int32_t cancelled = 0;

  protected:
    void doDataExchange(platform::DataExchange& dx) override;
    bool onInitDialog() override;
    void onCommand(int id, int notifyCode) override;
    void onCancel() override;

  private:
    void takeFileName();
    void browse();

    std::string nameWhenOpened_;
};

}  // namespace tarvik
