#include "platform/window/Resources.h"
#include "res/Resources.h"

namespace tarvik {

namespace res {
extern const platform::ResourceBundle kBundle;
}

void RegisterTarvikResources() { platform::SetResourceBundle(&res::kBundle); }

}  // namespace tarvik
