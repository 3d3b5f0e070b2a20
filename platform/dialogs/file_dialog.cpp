// The open-file dialog: the request handed to the front end, its answer copied back under the
// caller's buffer limit.
#include "platform/dialogs/file_dialog.h"

#include "platform/installed_front_end.h"
#include "platform/windows/modal_loop.h"

namespace {

std::u16string TextOf(LPCWSTR text) {
    return text != nullptr ? text : u"";
}

// "label\0pattern\0label\0pattern\0\0": pairs until the empty entry. A last label without a
// pattern is kept with an empty one.
std::vector<platform::FileFilter> ParseFilters(LPCWSTR list) {
    std::vector<platform::FileFilter> filters;
    if (list == nullptr) return filters;
    while (*list != 0) {
        platform::FileFilter filter{list, u""};
        list += filter.label.size() + 1;
        if (*list != 0) {
            filter.pattern = list;
            list += filter.pattern.size() + 1;
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* request) {
    platform::FrontEnd* frontEnd = platform::InstalledFrontEnd();
    if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0 ||
        frontEnd == nullptr) {
        return FALSE;
    }
    platform::FileDialogRequest shown;
    shown.owner = request->hwndOwner;
    shown.title = request->lpstrTitle != nullptr ? request->lpstrTitle : u"Open";
    shown.filters = ParseFilters(request->lpstrFilter);
    // The buffer need not be terminated within its size: read no further than it.
    const WCHAR* offered = request->lpstrFile;
    size_t offeredLength = 0;
    while (offeredLength < request->nMaxFile && offered[offeredLength] != 0) ++offeredLength;
    shown.name.assign(offered, offeredLength);
    shown.initialDirectory = TextOf(request->lpstrInitialDir);
    shown.defaultExtension = TextOf(request->lpstrDefExt);
    shown.flags = request->Flags;
    shown.maxName = request->nMaxFile - 1;

    std::u16string chosen;
    platform::ModalRecord modal;
    modal.fileName = &chosen;
    platform::RunModal(modal, [&] {
        if (platform::FrontEnd* shownBy = platform::InstalledFrontEnd())
            shownBy->OpenFileDialog(shown);
    });
    if (chosen.empty() || chosen.size() > shown.maxName) return FALSE;
    chosen.copy(request->lpstrFile, chosen.size());
    request->lpstrFile[chosen.size()] = 0;
    return TRUE;
}

namespace platform {

bool ConfirmFileDialog(std::u16string_view name) {
    auto& modals = Modals();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        if ((*it)->closed) continue;
        if ((*it)->fileName == nullptr) return false;
        *(*it)->fileName = name;
        (*it)->closed = true;
        (*it)->result = IDOK;
        return true;
    }
    return false;
}

}  // namespace platform
