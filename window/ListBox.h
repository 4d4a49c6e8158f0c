#pragma once
// List box model with the semantics the program relies on: sorted add that
// ignores case, insert at an index, top visible line and selection.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ListBox {
  public:
    static constexpr int kError = -1;

    explicit ListBox(bool sorted = true, int visibleLines = 7);

    // Adds in sorted position (case ignored) when the box sorts, else at the end.
    // Returns the index of the new line.
    int addString(std::string_view text);
    // Inserts at index (-1: at the end), never sorting. Returns the index or kError.
    int insertString(int index, std::string_view text);
    int deleteString(int index);
    void resetContent();

    int getCount() const { return static_cast<int>(lines_.size()); }
    const std::string& getText(int index) const { return lines_.at(index); }
    const std::vector<std::string>& lines() const { return lines_; }

    int getTopIndex() const { return top_; }
    int setTopIndex(int index);
    int getCurSel() const { return sel_; }
    // Selects a line (-1 clears) and scrolls it into view.
    int setCurSel(int index);

    int visibleLines() const { return visible_; }
    void setVisibleLines(int n);

    enum class Change { Added, Inserted, Deleted, Reset, Selection, Scrolled };
    // Called after every change; renderers redraw, the console prints new lines.
    std::function<void(const ListBox&, Change, int index)> onChange;

  private:
    void notify(Change c, int index);
    void clampTop();

    bool sorted_;
    int visible_;
    int top_ = 0;
    int sel_ = -1;
    std::vector<std::string> lines_;
};

}  // namespace platform
