/*
 * Runs nested message loops over one shared stack of modal records, which RunModal fills before
 * the loop starts. CloseModal only marks a record; its loop notices once the current message has
 * been handled, then takes the record off the stack.
 */
#include "platform/windows/modal_loop.h"

#include <algorithm>

#include "platform/windows/window_table.h"

namespace platform {

std::vector<ModalRecord*>& Modals() {
    static std::vector<ModalRecord*> modals;
    return modals;
}

int RunModalLoop(ModalRecord& modal) {
    while (!modal.closed) {
        MSG message;
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            // A quit inside a modal ends the modal and is passed on to the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            modal.closed = true;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    auto& modals = Modals();
    modals.erase(std::remove(modals.begin(), modals.end(), &modal), modals.end());
    for (WindowRecord* record : Windows().live) {
        if (record->visible && record->parent == nullptr && record->proc != nullptr)
            record->invalid = true;
    }
    return modal.result;
}

// Settles the innermost modal not yet closed: with three open, two calls before any loop ends
// close the third, then the second.
void CloseModal(int result) {
    auto& modals = Modals();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        if (!(*it)->closed) {
            (*it)->closed = true;
            (*it)->result = result;
            return;
        }
    }
}

int ModalDepth() {
    int depth = 0;
    for (const ModalRecord* modal : Modals()) depth += modal->closed ? 0 : 1;
    return depth;
}

}  // namespace platform
