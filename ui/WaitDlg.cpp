/*
 * Adds nothing to the base dialog: initialisation defers to it and destroy does nothing.
 */
#include "ui/WaitDlg.h"

namespace tarvik {

CWaitDlg::~CWaitDlg() = default;

bool CWaitDlg::onInitDialog() { return Dialog::onInitDialog(); }

void CWaitDlg::onDestroy() {}

}  // namespace tarvik
