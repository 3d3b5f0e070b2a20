/*
 * Pumps messages until the caller's ModalRecord is closed, then repaints the top-level windows.
 * CloseModal marks the innermost open record. The loop tests that mark only between messages, so
 * the handler being dispatched still finishes first.
 */
#include "platform/dialogs/modal_loop.h"

#include <algorithm>

namespace platform {

int RunModalLoop(ModalRecord& modal) {
    PlatformState& s = State();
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
    // The list holds a pointer to the caller's record, so it must go before the caller's object
    // does. Removal is by address, not by position.
    s.modals.erase(std::remove(s.modals.begin(), s.modals.end(), &modal), s.modals.end());
    for (const auto& record : s.windows) {
        if (!record->destroyed && record->visible && record->parent == nullptr &&
            record->proc != nullptr) {
            record->invalid = true;
        }
    }
    return modal.result;
}

void CloseModal(int result) {
    auto& modals = State().modals;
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
    for (const ModalRecord* modal : State().modals) depth += modal->closed ? 0 : 1;
    return depth;
}

}  // namespace platform
