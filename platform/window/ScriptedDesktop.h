#pragma once
// Desktop for tests: answers from a queue and records everything shown.

#include <deque>
#include <string>
#include <vector>

#include "platform/window/Desktop.h"

namespace platform {

class ScriptedDesktop : public Desktop {
public:
    struct ShownBox {
        Window* owner;
        std::string text;
        std::string caption;
        unsigned type;
        int answer;
    };

    // Queues the answer to the next message box.
    void answerBox(int result) { boxAnswers_.push_back(result); }

    int messageBox(const MessageBoxRequest& box) override;
    bool waitForInput(const WaitContext& context) override;

    const std::vector<ShownBox>& boxes() const { return boxes_; }
    void clearRecords() { boxes_.clear(); }

private:
    std::deque<int> boxAnswers_;
    std::vector<ShownBox> boxes_;
};

}  // namespace platform
