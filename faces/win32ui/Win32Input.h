#pragma once
// The user's input on the real windows, turned into window messages posted to
// the model (never handled by the real controls themselves): mouse buttons and
// keys on controls, Enter, Escape and Tab as a dialog takes them, the close box
// and the system menu, a tab chosen on a property sheet.

#include <windows.h>

#include <functional>

#include "window/Controls.h"
#include "window/Window.h"

namespace platform {

// A model call that must not run inside a window procedure; the desktop runs
// it from its wait, between two messages of the pump.
using DeferCall = std::function<void(std::function<void()>)>;
void SetInputDeferral(DeferCall defer);

// Every real window of a model window carries the model's handle (never a
// pointer, so that a late message for a destroyed window finds nothing).
void SetModelHandle(HWND hwnd, WindowHandle handle);
Window* ModelWindowOf(HWND hwnd);

// The window class of top-level windows, pages and property sheets.
const wchar_t* ContainerClassName();
// Sends the control's mouse and key input to the model.
void InstallControlInput(HWND hwnd);

}  // namespace platform
