/*
 * Keeps one process-wide record of the installed bundle and its parsed script, guarded by a mutex.
 * SetResourceBundle swaps the bundle and drops the old parse. Resources() parses the bundle's
 * script lazily, on its first call after a change. Every look-up function goes through
 * Resources(), so whichever one is called first does the parse.
 */
#include "window/Resources.h"

#include <mutex>

namespace platform {

namespace {

struct LoadedResources {
    std::mutex mutex;
    const ResourceBundle* bundle = nullptr;
    // Marks that a parse was attempted, even a failed one, so a bad script or a missing bundle is
    // not parsed again on every look-up.
    bool parsed = false;
    ResourceScript script;
    std::string error;
};

LoadedResources& loaded() {
    static LoadedResources instance;
    return instance;
}

// Maps the id to a file name and then scans the bundle's files comparing names; the first file
// with that name wins, and an unknown id, an unknown name or no bundle gives an empty span.
std::span<const uint8_t> fileData(const std::map<int, std::string>& names, int id) {
    auto name = names.find(id);
    const ResourceBundle* bundle = loaded().bundle;
    if (name == names.end() || !bundle) return {};
    for (const EmbeddedFile& file : bundle->files) {
        if (name->second == file.name) return {file.data, file.size};
    }
    return {};
}

}  // namespace

void SetResourceBundle(const ResourceBundle* bundle) {
    LoadedResources& r = loaded();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Setting the same bundle again keeps the parsed script and its error.
    if (r.bundle == bundle) return;
    r.bundle = bundle;
    r.parsed = false;
    r.script = ResourceScript{};
    r.error.clear();
}

const ResourceScript& Resources() {
    LoadedResources& r = loaded();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (!r.parsed) {
        // Set before parsing, so a failure is remembered as well as a success.
        r.parsed = true;
        if (!r.bundle) {
            r.error = "no resources registered";
        } else if (!ParseResourceScript(r.bundle->script, r.script, r.error)) {
            // A failed parse may have filled part of the script, so it is reset to empty and only
            // the error remains.
            r.script = ResourceScript{};
        }
    }
    return r.script;
}

const std::string& ResourceError() {
    // Forces the parse attempt so the error belongs to the current bundle rather than being a
    // stale or empty string.
    Resources();
    return loaded().error;
}

const DialogTemplate* FindDialogTemplate(int id) {
    const ResourceScript& script = Resources();
    auto it = script.dialogs.find(id);
    return it == script.dialogs.end() ? nullptr : &it->second;
}

std::string LoadStringResource(int id) {
    const ResourceScript& script = Resources();
    auto it = script.strings.find(id);
    return it == script.strings.end() ? std::string() : it->second;
}

std::span<const uint8_t> LoadIconData(int id) { return fileData(Resources().icons, id); }

std::span<const uint8_t> LoadBitmapData(int id) { return fileData(Resources().bitmaps, id); }

}  // namespace platform
