/*
 * Holds the lines, selection and top visible line of a list box. Inserts and deletes keep the
 * selection on the same line, and the top index is kept within range. onChange reports each change
 * after the state has been updated.
 */
#include "window/ListBox.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Case-insensitive order of two lines, byte-wise after folding ASCII letters.
bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

ListBox::ListBox(bool sorted, int visibleLines)
    : sorted_(sorted), visible_(std::max(1, visibleLines)) {}

int ListBox::addString(std::string_view text) {
    int index = getCount();
    if (sorted_) {
        // upper_bound puts a new line after any lines equal to it ignoring case; example: "b"
        // added to [a, B, c] goes to index 2.
        auto it = std::upper_bound(
            lines_.begin(), lines_.end(), text,
            [](std::string_view t, const std::string& line) { return lessIgnoringCase(t, line); });
        index = static_cast<int>(it - lines_.begin());
    }
    lines_.insert(lines_.begin() + index, std::string(text));
    // A selection at or after the insertion point moves down by one so it stays on the same line.
    if (sel_ >= index) ++sel_;
    notify(Change::Added, index);
    return index;
}

int ListBox::insertString(int index, std::string_view text) {
    if (index < -1 || index > getCount()) return kError;
    if (index == -1) index = getCount();
    lines_.insert(lines_.begin() + index, std::string(text));
    if (sel_ >= index) ++sel_;
    notify(Change::Inserted, index);
    return index;
}

int ListBox::deleteString(int index) {
    if (index < 0 || index >= getCount()) return kError;
    lines_.erase(lines_.begin() + index);
    // Deleting the selected line clears the selection; a selection below it moves up by one.
    if (sel_ == index)
        sel_ = -1;
    else if (sel_ > index)
        --sel_;
    clampTop();
    notify(Change::Deleted, index);
    // Returns the remaining count, not the index.
    return getCount();
}

void ListBox::resetContent() {
    lines_.clear();
    top_ = 0;
    sel_ = -1;
    notify(Change::Reset, -1);
}

int ListBox::setTopIndex(int index) {
    // With an empty list any non-negative index is accepted and then clamped to 0.
    if (index < 0 || (index >= getCount() && getCount() > 0)) return kError;
    top_ = index;
    clampTop();
    notify(Change::Scrolled, top_);
    return 0;
}

int ListBox::setCurSel(int index) {
    // An out-of-range index clears the selection, still notifies, and then returns kError.
    if (index < -1 || index >= getCount()) {
        sel_ = -1;
        notify(Change::Selection, -1);
        return kError;
    }
    sel_ = index;
    if (index >= 0) {
        if (index < top_)
            top_ = index;
        else if (index >= top_ + visible_)
            top_ = index - visible_ + 1;
    }
    notify(Change::Selection, index);
    return index;
}

void ListBox::setVisibleLines(int n) {
    visible_ = std::max(1, n);
    clampTop();
}

void ListBox::clampTop() {
    // Keeps top between 0 and count minus visible; example: 10 lines with 7 visible allow a top of
    // at most 3.
    int maxTop = std::max(0, getCount() - visible_);
    top_ = std::clamp(top_, 0, maxTop);
}

void ListBox::notify(Change c, int index) {
    if (onChange) onChange(*this, c, index);
}

}  // namespace platform
