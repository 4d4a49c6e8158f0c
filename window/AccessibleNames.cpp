#include "window/AccessibleNames.h"

#include "window/Controls.h"
#include "window/Resources.h"

namespace platform {

std::string GroupCaptionOf(const Window& control) {
    Window* parent = control.parent();
    if (!parent) return {};
    const Rect& r = control.rect();
    for (Window* sibling : parent->children()) {
        auto* c = dynamic_cast<Control*>(sibling);
        if (!c || c->kind() != ControlKind::GroupBox) continue;
        const Rect& g = c->rect();
        if (r.x >= g.x && r.y >= g.y && r.x + r.cx <= g.x + g.cx && r.y + r.cy <= g.y + g.cy) {
            return c->text();
        }
    }
    return {};
}

std::string AccessibleNameOf(const Window& control) {
    auto* c = dynamic_cast<const Control*>(&control);
    if (!c) return control.text();
    switch (c->kind()) {
        case ControlKind::ListBox:
            return GroupCaptionOf(control);
        case ControlKind::Icon:
        case ControlKind::Picture:
            return LoadStringResource(static_cast<const StaticControl*>(c)->imageResource());
        default:
            return control.text();
    }
}

}  // namespace platform
