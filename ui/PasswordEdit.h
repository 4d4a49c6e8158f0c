#pragma once
// The password field of "Password Check": a masked edit control that records,
// for every accepted key, the key's scan code rather than its character. Only
// letters and digits are taken, at most eight; caret-moving and modifier keys
// beep and are withheld, so the masked text and the codes stay in step.

#include <cstdint>

#include "window/Controls.h"
#include "window/Window.h"

namespace tarvik {

class CPasswordEdit : public platform::WindowSubclass {
  public:
    static constexpr int kMaxKeys = 8;

    CPasswordEdit() = default;
    ~CPasswordEdit() override;
    CPasswordEdit(const CPasswordEdit&) = delete;
    CPasswordEdit& operator=(const CPasswordEdit&) = delete;

    // Installs the field's key handling over the edit control; null unbinds.
    void bind(platform::Edit* edit);
    platform::Edit* edit() const { return edit_; }

    // Zeroes the codes and the count, and overwrites the field's text.
    void wipe();

    platform::LRESULT windowProc(platform::Window& window, uint32_t message,
                                 platform::WPARAM wParam, platform::LPARAM lParam) override;

    int32_t keyCount = 0;
    uint8_t scanCodes[kMaxKeys + 1] = {};

  private:
    platform::LRESULT onChar(platform::Window& window, platform::WPARAM wParam,
                             platform::LPARAM lParam);
    // Focus or click: the next key starts the password again over the selected text.
    void restartEntry(platform::Window& window);

    platform::Edit* edit_ = nullptr;
};

// Keys that beep on key-down and never reach the edit control.
bool IsWithheldPasswordKey(uint32_t virtualKey);

}  // namespace tarvik
