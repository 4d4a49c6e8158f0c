/*
 * The constructor's page order fixes index 0 for General and 1 for Advanced; initialisation fails
 * if either page cannot be activated.
 */
#include "ui/Sheet.h"

namespace tarvik {

CSheet::CSheet() {
    addPage(general);
    addPage(advanced);
}

bool CSheet::onInitDialog() {
    PropertySheetWindow::onInitDialog();
    const bool advancedShown = setActivePage(kAdvancedIndex);
    const bool generalShown = setActivePage(kGeneralIndex);
    return advancedShown && generalShown;
}

}  // namespace tarvik
