// The one message queue of the program's one thread, and its quit request. Internal to
// platform/.
#pragma once

#include <deque>

#include "platform/win_types.h"

namespace platform {

struct MessageQueue {
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
};

MessageQueue& Messages();

// Drops the queued messages of a window that goes.
void DropMessagesFor(HWND window);

}  // namespace platform
