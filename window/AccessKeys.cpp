#include "window/AccessKeys.h"

#include <cctype>
#include <optional>
#include <vector>

#include "window/Controls.h"

namespace platform {

namespace {

bool TakesAccessKey(const Window& window) {
    auto* control = dynamic_cast<const Control*>(&window);
    if (!control || control->text().empty()) return false;
    const ControlKind kind = control->kind();
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton ||
           kind == ControlKind::CheckBox;
}

// The letter a label marks with '&' itself ("&&" is an ampersand).
std::optional<char> MarkedLetter(const std::string& label) {
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] != '&') return static_cast<char>(std::tolower(label[i + 1]));
        ++i;
    }
    return std::nullopt;
}

void CollectControls(const Window& window, std::vector<const Window*>& controls) {
    for (const Window* child : window.children()) {
        if (TakesAccessKey(*child)) controls.push_back(child);
        CollectControls(*child, controls);
    }
}

// The position of the first free letter of the label: a word's first letter,
// else any letter or digit; npos when none is free.
size_t FreeLetter(const std::string& label, const std::string& taken) {
    auto free = [&](size_t i) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        return std::isalnum(c) &&
               taken.find(static_cast<char>(std::tolower(c))) == std::string::npos;
    };
    for (size_t i = 0; i < label.size(); ++i) {
        if ((i == 0 || label[i - 1] == ' ') && free(i)) return i;
    }
    for (size_t i = 0; i < label.size(); ++i) {
        if (free(i)) return i;
    }
    return std::string::npos;
}

}  // namespace

std::string LabelWithAccessKey(const Window& control) {
    const std::string& label = control.text();
    if (!TakesAccessKey(control) || MarkedLetter(label)) return label;
    const Window* top = &control;
    while (top->parent()) top = top->parent();
    std::vector<const Window*> controls;
    CollectControls(*top, controls);
    // Marked letters first, then the others in creation order up to this control.
    std::string taken;
    for (const Window* other : controls) {
        if (auto letter = MarkedLetter(other->text())) taken += *letter;
    }
    for (const Window* other : controls) {
        if (MarkedLetter(other->text())) continue;
        const size_t at = FreeLetter(other->text(), taken);
        if (other == &control) {
            if (at == std::string::npos) return label;
            return label.substr(0, at) + "&" + label.substr(at);
        }
        if (at != std::string::npos) taken += static_cast<char>(std::tolower(other->text()[at]));
    }
    return label;
}

Window* ControlWithAccessKey(Window& topLevel, char letter) {
    std::vector<const Window*> controls;
    CollectControls(topLevel, controls);
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (const Window* control : controls) {
        if (!control->isWindowVisible() || !control->isWindowEnabled()) continue;
        if (MarkedLetter(LabelWithAccessKey(*control)) == wanted) {
            return const_cast<Window*>(control);
        }
    }
    return nullptr;
}

}  // namespace platform
