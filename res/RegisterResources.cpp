#include "res/Resources.h"

#include "platform/window/Resources.h"

namespace tarvik {

namespace res {
extern const platform::ResourceBundle kBundle;
}

void RegisterTarvikResources() { platform::SetResourceBundle(&res::kBundle); }

}  // namespace tarvik
