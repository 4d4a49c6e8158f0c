/*
 * Points the window system's resource bundle at res::kBundle, which is defined elsewhere in res.
 */
#include "res/Resources.h"
#include "window/Resources.h"

namespace tarvik {

namespace res {
extern const platform::ResourceBundle kBundle;
}

void RegisterTarvikResources() { platform::SetResourceBundle(&res::kBundle); }

}  // namespace tarvik
