#include "window/MessageBox.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "os/System.h"
#include "window/Desktop.h"
#include "window/Dialog.h"
#include "window/MessageQueue.h"
#include "window/Window.h"

namespace platform {

namespace {

Desktop* currentDesktop = nullptr;
std::thread::id uiThread = std::this_thread::get_id();

// A message box asked from another thread, waiting for the desktop's thread.
struct HandedOverBox {
    MessageBoxRequest request;
    int result = 0;
    bool done = false;
};
std::mutex handOverMutex;
std::condition_variable handOverDone;
std::deque<HandedOverBox*> handedOver;

// Answers when nobody is there to ask: every question is cancelled and every
// modal dialog ends with cancel, so nothing waits for ever.
class NobodyDesktop : public Desktop {
  public:
    int messageBox(const MessageBoxRequest& box) override {
        return MessageBoxEscapeResult(box.type);
    }
    bool waitForInput(const WaitContext& context) override {
        if (!context.modal) return false;
        context.modal->endDialog(kIDCANCEL);
        return true;
    }
};

// Shows the box on the desktop's thread. The owner's top-level window is
// disabled while the box is open, as under a modal dialog, and enabled again
// afterwards if it still exists and was enabled before. Windows are touched on
// the desktop's thread only.
int AskDesktop(const MessageBoxRequest& box) {
    bool onUiThread = std::this_thread::get_id() == uiThread;
    Window* top = onUiThread && box.owner && box.owner->exists() ? box.owner->topLevel() : nullptr;
    WindowHandle held = 0;
    if (top && top->exists() && top->isEnabled()) {
        held = top->handle();
        top->enableWindow(false);
    }
    int result = CurrentDesktop().messageBox(box);
    if (Window* again = held ? FindWindowByHandle(held) : nullptr) again->enableWindow(true);
    return result;
}

}  // namespace

Desktop& CurrentDesktop() {
    static NobodyDesktop nobody;
    return currentDesktop ? *currentDesktop : nobody;
}

void SetDesktop(Desktop* desktop) {
    currentDesktop = desktop;
    uiThread = std::this_thread::get_id();
}

void ResetDesktop() {
    SetDesktop(nullptr);
    // A box still handed over is answered as if nobody were there to ask.
    std::lock_guard<std::mutex> lock(handOverMutex);
    for (HandedOverBox* call : handedOver) {
        call->result = MessageBoxEscapeResult(call->request.type);
        call->done = true;
    }
    handedOver.clear();
    handOverDone.notify_all();
}

void RunHandedOverMessageBoxes() {
    if (std::this_thread::get_id() != uiThread) return;
    for (;;) {
        HandedOverBox* call;
        {
            std::lock_guard<std::mutex> lock(handOverMutex);
            if (handedOver.empty()) return;
            call = handedOver.front();
            handedOver.pop_front();
        }
        int result = AskDesktop(call->request);
        std::lock_guard<std::mutex> lock(handOverMutex);
        call->result = result;
        call->done = true;
        handOverDone.notify_all();
    }
}

std::vector<MessageBoxButton> MessageBoxButtons(unsigned type) {
    switch (type & MB_BUTTONMASK) {
        case kMB_OKCANCEL:
            return {{"OK", kIDOK}, {"Cancel", kIDCANCEL}};
        case kMB_ABORTRETRYIGNORE:
            return {{"Abort", kIDABORT}, {"Retry", kIDRETRY}, {"Ignore", kIDIGNORE}};
        case kMB_YESNOCANCEL:
            return {{"Yes", kIDYES}, {"No", kIDNO}, {"Cancel", kIDCANCEL}};
        case kMB_YESNO:
            return {{"Yes", kIDYES}, {"No", kIDNO}};
        case kMB_RETRYCANCEL:
            return {{"Retry", kIDRETRY}, {"Cancel", kIDCANCEL}};
        default:
            return {{"OK", kIDOK}};
    }
}

int MessageBoxDefaultIndex(unsigned type) {
    int wanted = static_cast<int>((type & kMB_DEFMASK) >> 8);
    int count = static_cast<int>(MessageBoxButtons(type).size());
    return wanted < count ? wanted : 0;
}

int MessageBoxEscapeResult(unsigned type) {
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
    for (int wanted : {kIDCANCEL, kIDNO}) {
        if (std::any_of(buttons.begin(), buttons.end(),
                        [wanted](const MessageBoxButton& b) { return b.result == wanted; })) {
            return wanted;
        }
    }
    return buttons.front().result;
}

int ShowMessageBox(Window* owner, std::string_view text, const char* caption, unsigned type,
                   std::string_view note) {
    MessageBoxRequest box;
    box.owner = owner;
    box.text = std::string(text);
    box.note = std::string(note);
    box.caption = caption ? std::string(caption) : ProgramBaseName();
    box.type = type;
    Desktop& desktop = CurrentDesktop();
    if (!desktop.needsUiThread() || std::this_thread::get_id() == uiThread) {
        return AskDesktop(box);
    }
    // Another thread asks: the desktop's thread shows the box the next time
    // its pump looks for a message, and this thread waits for the answer.
    HandedOverBox call{std::move(box)};
    std::unique_lock<std::mutex> lock(handOverMutex);
    handedOver.push_back(&call);
    lock.unlock();
    WakeMessageQueue();
    desktop.wake();
    lock.lock();
    handOverDone.wait(lock, [&call] { return call.done; });
    return call.result;
}

}  // namespace platform
