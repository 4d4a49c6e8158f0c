#pragma once
// The "Advanced" page: the keep and verify options as check boxes, turned into
// areaMask. The page is the only writer of areaMask; it never writes the options.

#include <cstdint>

#include "window/PropertySheet.h"

namespace tarvik {

class CAdvProPage : public platform::PropertyPage {
  public:
    static constexpr int kTemplateId = 108;

    enum ControlId : int {
        kForceUpdateAll = 1004,
        kKeepDmi = 1005,
        kKeepPassword = 1006,
        kKeepBuCode = 1007,
        kKeepBootBlock = 1008,
        kVerifyAll = 1009,
        kVerifySize = 1010,
        kVerifyModelId = 1011,
        kVerifyChecksum = 1012,
        kModuleFromNewBios = 1013,
        kLoadCmosDefault = 1014,
        kVerifyReleaseDate = 1015,
    };

    CAdvProPage();

    // The areaMask bit of a plain box; 0 for "Force To Update All BIOS",
    // "Verify All" and ids that are no box of the page.
    static uint32_t AreaBitOf(int controlId);

  protected:
    bool onInitDialog() override;
    bool onSetActive() override;
    void onCommand(int id, int notifyCode) override;

  private:
    void onForceUpdateAll();
    void onVerifyAll();
    // The click handler of a plain box: its bit follows its check state.
    void applyBox(int controlId);
    void checkAndApply(int controlId);
    void setChecked(int controlId, bool checked);
    bool isChecked(int controlId) const;
    void dropPasswordBoxWithoutArea();
};

}  // namespace tarvik
