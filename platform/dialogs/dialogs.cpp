// Modal dialogs from templates: the dialog window, its controls as child windows that hold
// their texts, and the modal loop that runs until EndDialog.
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <memory>

#include "platform/installed_front_end.h"
#include "platform/windows/modal_loop.h"
#include "platform/windows/window_table.h"

namespace platform {

int DialogUnitsToPixelsX(int units) {
    // Rounds half units away from zero on both sides: 3 units are 4.5 pixels and give (9 + 1) / 2
    // = 5, and -3 gives -5. Without the separate negative branch, division truncating toward zero
    // would turn -3 into (-9 + 1) / 2 = -4.
    return units >= 0 ? (units * 3 + 1) / 2 : -((-units * 3 + 1) / 2);
}

int DialogUnitsToPixelsY(int units) {
    return DialogUnitsToPixelsX(units);
}

}  // namespace platform

using platform::LiveWindow;
using platform::Windows;

namespace {

// A dialog is told from other live windows by its dialogProc, so a control's handle or a dead one
// gives null here.
WindowRecord* LiveDialog(HWND dialog) {
    WindowRecord* record = LiveWindow(dialog);
    return record != nullptr && record->dialogProc != nullptr ? record : nullptr;
}

// A dialog whose modal loop runs and that has not been ended: what a person can act on.
WindowRecord* OpenDialog(HWND dialog) {
    WindowRecord* record = LiveDialog(dialog);
    // dialogModal is null until WM_INITDIALOG has returned, so a dialog still initialising counts
    // as not open.
    if (record == nullptr || record->dialogEnded || record->dialogModal == nullptr ||
        record->dialogModal->closed) {
        return nullptr;
    }
    return record;
}

WindowRecord* FindControl(HWND dialog, int id) {
    // Scans the whole window table; when several controls share an identifier, as labels with
    // IDC_STATIC do, the first in table order is found.
    for (WindowRecord* record : Windows().live) {
        if (record->parent == dialog && record->control != nullptr && record->control->id == id)
            return record;
    }
    return nullptr;
}

const char16_t* ClassOf(DialogControlKind kind) {
    switch (kind) {
        case DialogControlKind::Button:
            return u"button";
        case DialogControlKind::Static:
            return u"static";
        case DialogControlKind::Edit:
            return u"edit";
        case DialogControlKind::Icon:
            return u"icon";
    }
    return u"";
}

RECT PixelRect(int x, int y, int width, int height) {
    // Width and height are scaled apart from the position, so controls of equal size stay equal in
    // pixels wherever they stand. With x = 1 and width = 1, left is 2 and right is 2 + 2 = 4,
    // whereas scaling the right edge (2 units) directly would give 3.
    int left = platform::DialogUnitsToPixelsX(x);
    int top = platform::DialogUnitsToPixelsY(y);
    return {left, top, left + platform::DialogUnitsToPixelsX(width),
            top + platform::DialogUnitsToPixelsY(height)};
}

// Stands between the message loop and the dialog procedure: what the procedure leaves
// unhandled gets the default handling of a dialog.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = LiveDialog(dialog);
    if (record == nullptr) return 0;
    BOOL handled = record->dialogProc(dialog, message, wParam, lParam);
    switch (message) {
        case WM_INITDIALOG:
            return handled;
        case WM_PAINT:
            // The front end draws the dialog; a paint only validates it.
            if (LiveWindow(dialog) != nullptr) record->invalid = false;
            return 0;
        case WM_CLOSE:
            // Closing a dialog is its cancel command, as on the device.
            if (!handled) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        // Only `closed` is set here, not dialogEnded, so DialogBoxIndirectParamW falls back on the
        // value RunModal returns.
        case WM_DESTROY:
            // Destroyed from outside (with its owner, say): its modal loop ends too.
            if (record->dialogModal != nullptr) record->dialogModal->closed = true;
            return 0;
        default:
            return handled;
    }
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC dialogProc, LPARAM param) {
    if (dialogTemplate == nullptr || dialogProc == nullptr ||
        platform::InstalledFrontEnd() == nullptr) {
        return -1;
    }
    // A null owner is accepted, but a handle that is no longer live fails the call.
    if (owner != nullptr && LiveWindow(owner) == nullptr) return -1;

    // The template's position is relative to the owner, which on the device covers the
    // screen from (0, 0): the dialog's rectangle is in screen pixels.
    RECT origin{};
    if (owner != nullptr) GetWindowRect(owner, &origin);
    auto window = std::make_unique<WindowRecord>();
    window->className = u"dialog";
    window->title = dialogTemplate->caption != nullptr ? dialogTemplate->caption : u"";
    window->proc = DialogWindowProc;
    window->parent = owner;
    window->style = dialogTemplate->style;
    window->rect = PixelRect(dialogTemplate->x, dialogTemplate->y, dialogTemplate->width,
                             dialogTemplate->height);
    window->rect.left += origin.left;
    window->rect.right += origin.left;
    window->rect.top += origin.top;
    window->rect.bottom += origin.top;
    // Set before the window enters the table, because LiveDialog, and with it DialogWindowProc,
    // ignores a window without it.
    window->dialogProc = dialogProc;
    HWND dialog = platform::AddWindow(std::move(window));
    if (dialog == nullptr) return -1;

    HWND focus = nullptr;
    for (const DialogControl& entry : dialogTemplate->controls) {
        auto control = std::make_unique<WindowRecord>();
        control->className = ClassOf(entry.kind);
        control->title =
            entry.text != nullptr && entry.kind != DialogControlKind::Icon ? entry.text : u"";
        control->parent = dialog;
        control->style = entry.style;
        control->rect = PixelRect(entry.x, entry.y, entry.width, entry.height);
        control->visible = true;
        // The record points into the template's own array, and FindControl and the front end's
        // functions read identifier, kind and style through it. The template's controls must
        // therefore outlive the dialog.
        control->control = &entry;
        HWND added = platform::AddWindow(std::move(control));
        // One control that cannot be added fails the whole dialog, before the procedure has
        // received WM_INITDIALOG.
        if (added == nullptr) {
            DestroyWindow(dialog);
            return -1;
        }
        // The first control in template order with WS_TABSTOP; it is handed to the procedure as
        // WM_INITDIALOG's wParam, null when there is none.
        if (focus == nullptr && (entry.style & WS_TABSTOP) != 0) focus = added;
    }

    // Hidden while it initialises: a message box from WM_INITDIALOG comes before the dialog.
    SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
    // Looked up again because the procedure may have destroyed the dialog while initialising it.
    WindowRecord* record = LiveWindow(dialog);
    if (record == nullptr) return -1;
    // EndDialog was called during WM_INITDIALOG: the result is returned without running the loop
    // or telling the front end of the dialog.
    if (record->dialogEnded) {
        INT_PTR result = record->dialogResult;
        DestroyWindow(dialog);
        return result;
    }

    record->visible = true;
    // Lives on this stack frame while the window record points to it, so that EndDialog and
    // WM_DESTROY can stop the loop; the pointer is cleared once the loop returns.
    platform::ModalRecord modal;
    record->dialogModal = &modal;
    int closedWith = platform::RunModal(modal, [&] {
        if (platform::FrontEnd* frontEnd = platform::InstalledFrontEnd())
            frontEnd->OpenDialog(dialog, *dialogTemplate);
    });

    record = LiveWindow(dialog);
    if (record == nullptr) return closedWith;
    record->dialogModal = nullptr;
    // dialogResult holds the full INT_PTR, while the loop's own value is an int and serves only
    // when the loop stopped without EndDialog.
    INT_PTR result = record->dialogEnded ? record->dialogResult : closedWith;
    // Also marks a dialog whose loop stopped by other means, so OpenDialog refuses it from here
    // on.
    record->dialogEnded = true;
    record->visible = false;
    if (platform::FrontEnd* frontEnd = platform::InstalledFrontEnd())
        frontEnd->CloseDialog(dialog, *dialogTemplate, static_cast<int>(result));
    DestroyWindow(dialog);
    return result;
}

// Destroys nothing: it records the result and flags the loop, and DialogBoxIndirectParamW destroys
// the window afterwards. A second call before then replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    WindowRecord* record = LiveDialog(dialog);
    if (record == nullptr) return FALSE;
    record->dialogEnded = true;
    record->dialogResult = result;
    record->visible = false;
    if (record->dialogModal != nullptr) {
        record->dialogModal->closed = true;
        record->dialogModal->result = static_cast<int>(result);
    }
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int control) {
    WindowRecord* item = LiveDialog(dialog) != nullptr ? FindControl(dialog, control) : nullptr;
    return item != nullptr ? item->handle : nullptr;
}

BOOL SetDlgItemTextW(HWND dialog, int control, LPCWSTR text) {
    WindowRecord* item = LiveWindow(GetDlgItem(dialog, control));
    if (item == nullptr) return FALSE;
    item->title = text != nullptr ? text : u"";
    platform::FrontEnd* frontEnd = platform::InstalledFrontEnd();
    // Text set during WM_INITDIALOG is only stored, since the dialog is not open yet and the front
    // end has not been given it.
    if (frontEnd != nullptr && OpenDialog(dialog) != nullptr) {
        frontEnd->DialogTextChanged(dialog, control);
    }
    return TRUE;
}

UINT GetDlgItemTextW(HWND dialog, int control, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    buffer[0] = 0;
    WindowRecord* item = LiveWindow(GetDlgItem(dialog, control));
    if (item == nullptr) return 0;
    // One place is kept for the terminator: with maxCount 5, a title of 10 characters yields 4,
    // and maxCount 1 yields an empty string.
    size_t count = std::min(item->title.size(), static_cast<size_t>(maxCount - 1));
    item->title.copy(buffer, count);
    buffer[count] = 0;
    return static_cast<UINT>(count);
}

namespace platform {

bool PressDialogControl(HWND dialog, int control) {
    if (OpenDialog(dialog) == nullptr) return false;
    WindowRecord* item = FindControl(dialog, control);
    // IDOK and IDCANCEL are accepted even without a control of that identifier, and then carry a
    // null lParam. If a control does have the identifier, it must be a button.
    if (item != nullptr ? item->control->kind != DialogControlKind::Button
                        : control != IDOK && control != IDCANCEL) {
        return false;
    }
    // Posted, not sent: true means the command was queued, and the procedure has yet to act on it.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(item != nullptr ? item->handle : nullptr));
    return true;
}

bool SetDialogControlText(HWND dialog, int control, std::u16string_view text) {
    if (OpenDialog(dialog) == nullptr) return false;
    // ES_READONLY bars only this path; SetDlgItemTextW still changes such a field. The procedure
    // gets no message about the new text and finds it when it next reads the control.
    WindowRecord* item = FindControl(dialog, control);
    if (item == nullptr || item->control->kind != DialogControlKind::Edit ||
        (item->control->style & ES_READONLY) != 0) {
        return false;
    }
    item->title = text;
    return true;
}

// Unlike SetDialogControlText, this needs only a live dialog, not an open one, and reads controls
// of every kind. `text` is left as it was on false.
bool DialogControlText(HWND dialog, int control, std::u16string& text) {
    WindowRecord* item = LiveWindow(GetDlgItem(dialog, control));
    if (item == nullptr) return false;
    text = item->title;
    return true;
}

}  // namespace platform
