/*
 * Hands a message box to the installed front end and runs it modally, returning the modal result,
 * or 0 at once when no front end is installed.
 */
#include "platform/dialogs/message_box.h"

#include "platform/installed_front_end.h"
#include "platform/windows/modal_loop.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    platform::FrontEnd* frontEnd = platform::InstalledFrontEnd();
    if (frontEnd == nullptr) return 0;
    std::u16string_view textView = text != nullptr ? text : u"";
    std::u16string_view captionView = caption != nullptr ? caption : u"Error";
    return platform::RunModal(
        [&] { frontEnd->OpenMessageBox(owner, textView, captionView, type); });
}
