#pragma once
// Where the window system finds the program's resources. The res/ library
// embeds the resource script and the files it names at build time and hands
// them over with SetResourceBundle (res/Resources.h: RegisterTarvikResources);
// the platform layer itself never depends on res/. The script is parsed once,
// at the first look-up after a bundle was set.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "window/ResourceScript.h"

namespace platform {

struct EmbeddedFile {
    const char* name;
    const uint8_t* data;
    size_t size;
};

struct ResourceBundle {
    std::string_view script;
    std::span<const EmbeddedFile> files;
};

// Installs the bundle (which must outlive its use); null removes it.
void SetResourceBundle(const ResourceBundle* bundle);

// The parsed script; empty when no bundle is set or the script does not parse
// (ResourceError() then says why).
const ResourceScript& Resources();
const std::string& ResourceError();

const DialogTemplate* FindDialogTemplate(int id);
// A string of the table; empty when there is none with that id.
std::string LoadStringResource(int id);
// The bytes of an icon or bitmap resource; empty when there is none.
std::span<const uint8_t> LoadIconData(int id);
std::span<const uint8_t> LoadBitmapData(int id);

}  // namespace platform
