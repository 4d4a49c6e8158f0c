/*
 * Makes the dialog topmost once its window exists.
 */
#include "ui/FindNewBiosDlg.h"

namespace tarvik {

bool CFindNewBiosDlg::onInitDialog() {
    Dialog::onInitDialog();
    setTopmost(true);
    return true;
}

}  // namespace tarvik
