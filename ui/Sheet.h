#pragma once
// The main window's property sheet: the "General" page, then the "Advanced" page.

#include "ui/AdvProPage.h"
#include "ui/GenProPage.h"
#include "window/PropertySheet.h"

namespace tarvik {

// The pages live in a base of their own, built before the sheet and destroyed
// after it, so that the sheet never outlives them: Advanced goes first, then General.
struct SheetPages {
    CGenProPage general;
    CAdvProPage advanced;
};

class CSheet : private SheetPages, public platform::PropertySheetWindow {
  public:
    static constexpr int kGeneralIndex = 0;
    static constexpr int kAdvancedIndex = 1;

    // Builds the General page (the start-up hardware work) and the Advanced page.
    CSheet();

    CGenProPage& generalPage() { return general; }
    CAdvProPage& advancedPage() { return advanced; }

  protected:
    // Activates the Advanced page and then the General page, so both pages'
    // windows exist and General is the one shown.
    bool onInitDialog() override;
};

}  // namespace tarvik
