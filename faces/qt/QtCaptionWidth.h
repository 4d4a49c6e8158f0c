#pragma once
// Top-level windows whose size comes from their text (message boxes) are made
// wide enough that a window manager's title bar shows their caption whole.

#include <QMessageBox>
#include <QString>

namespace platform {

// The outer width a window needs for its caption: the caption in a bold title
// font of at least kTitlePixelSize pixels, beside the window icon and the title
// bar's buttons, each a square of the title bar's height.
int CaptionFittingWidth(const QString& caption);

// A message box that is never narrower than its caption needs, sized so before
// it is mapped.
class CaptionFittingMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void reserveCaptionWidth();
    void fitCaption();
};

}  // namespace platform
