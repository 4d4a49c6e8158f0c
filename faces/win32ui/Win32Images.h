#pragma once
// Icons and bitmaps of the program's resources as GDI objects. The resources
// hold the files' bytes (an .ico file, a .bmp file); the objects are made on
// first use and kept until the process ends.

#include <windows.h>

namespace platform {

// The icon resource at the size (32 for a big icon, 16 for a small one); null
// when there is none or its bytes do not hold an icon.
HICON IconOf(int resourceId, int pixels);
// The program's icon: the first icon resource.
HICON ProgramIcon(int pixels);
HBITMAP BitmapOf(int resourceId);

}  // namespace platform
