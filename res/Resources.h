#pragma once
// The program's embedded resources (dialog templates, strings, icon, bitmaps).

namespace tarvik {

// Hands the embedded resources to the window system. Call once at start
// (main, tests) before any dialog is built; calling it again does nothing.
void RegisterTarvikResources();

}  // namespace tarvik
