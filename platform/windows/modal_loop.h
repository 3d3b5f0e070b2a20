// The nested message loop that every modal window runs, and the modal windows open. Internal
// to platform/.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ModalRecord {
    bool closed = false;
    int result = 0;
    // A file dialog: where ConfirmFileDialog puts the name chosen.
    std::u16string* fileName = nullptr;
};

// The modal windows open, innermost last; a closed one stays until its loop ends.
std::vector<ModalRecord*>& Modals();

// Opens a modal record, lets `open` show the modal UI, then dispatches every message (the
// main window's paints included) until CloseModal ends it. Closing invalidates the visible
// top-level windows, as the device does when a modal window disappears from over them.
template <typename Open>
int RunModal(Open open);
// The same with a record the caller prepared and keeps (a dialog's, a file dialog's).
template <typename Open>
int RunModal(ModalRecord& modal, Open open);

int RunModalLoop(ModalRecord& modal);

template <typename Open>
int RunModal(ModalRecord& modal, Open open) {
    Modals().push_back(&modal);
    open();
    return RunModalLoop(modal);
}

template <typename Open>
int RunModal(Open open) {
    ModalRecord modal;
    return RunModal(modal, open);
}

}  // namespace platform
