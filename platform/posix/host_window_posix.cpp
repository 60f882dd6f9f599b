#include "platform/ui.h"

#include <deque>
#include <mutex>

namespace platform {

namespace {

struct PostedMessage {
    uint32_t Message;
    uintptr_t First;
    intptr_t Second;
};

// The host program and the driver library each carry their own copy of this layer.
// The window therefore carries the creator's operations, and every call goes through
// them, so that both sides share one queue and one lock.
struct HostWindowObject {
    bool (*Post)(HostWindowObject *window, const PostedMessage &message);
    bool (*PumpOne)(HostWindowObject *window);
    WindowHandler Handler;
    void *Context;
    std::mutex QueueLock;
    std::deque<PostedMessage> Queue;
};

bool postToQueue(HostWindowObject *window, const PostedMessage &message) {
    std::lock_guard guard(window->QueueLock);
    window->Queue.push_back(message);
    return true;
}

bool pumpOne(HostWindowObject *window) {
    PostedMessage message;
    {
        std::lock_guard guard(window->QueueLock);
        if (window->Queue.empty())
            return false;
        message = window->Queue.front();
        window->Queue.pop_front();
    }
    // Outside the lock: the handler may post again.
    window->Handler(window->Context, message.Message, message.First, message.Second);
    return true;
}

HostWindowObject *asObject(WindowHandle window) { return static_cast<HostWindowObject *>(window); }

} // namespace

WindowHandle Ui_CreateHostWindow(WindowHandler handler, void *context) {
    if (!handler)
        return nullptr;
    return new HostWindowObject{postToQueue, pumpOne, handler, context, {}, {}};
}

void Ui_DestroyHostWindow(WindowHandle window) { delete asObject(window); }

intptr_t Ui_SendMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    if (!window)
        return 0;
    HostWindowObject *object = asObject(window);
    return object->Handler(object->Context, message, first, second);
}

bool Ui_PostMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    if (!window)
        return false;
    HostWindowObject *object = asObject(window);
    return object->Post(object, PostedMessage{message, first, second});
}

bool Ui_PumpMessage(WindowHandle window) {
    if (!window)
        return false;
    HostWindowObject *object = asObject(window);
    return object->PumpOne(object);
}

} // namespace platform
