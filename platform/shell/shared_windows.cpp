/*
 * Lets a user's processes find and raise each other's top-level windows by class and title. The
 * owner binds a socket to its window and has the front end watch it; ServeWindowRequests later
 * collects the requests and raises the windows. The seeking process gets a local record marked
 * remote, and BringForward on that record sends a request instead of calling its own front end.
 */
#include "platform/shell/shared_windows.h"

#include "platform/installed_front_end.h"
#include "platform/shell/shell_bars.h"
#include "platform/shell/window_sockets.h"
#include "platform/windows/window_table.h"

namespace platform {

// Only later publishing and finding heed the switch; sockets already bound stay.
void ShareWindowsAcrossProcesses(bool share) {
    Bars().shareWindows = share;
}

void ServeWindowRequests() {
    // The windows as they were: the front end runs in between and may add or destroy some.
    std::vector<HWND> shared;
    for (const WindowRecord* record : Windows().live) {
        if (!record->remote && record->socket) shared.push_back(record->handle);
    }
    for (HWND window : shared) {
        WindowRecord* record = LiveWindow(window);
        if (record != nullptr && record->socket && TakeRaiseRequests(*record->socket))
            BringForward(window);
    }
}

void PublishWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (!Bars().shareWindows || record == nullptr || record->parent != nullptr) return;
    // A failed bind leaves the socket null: the window goes on unshared and is not watched.
    record->socket = BindWindowSocket(record->className, record->title);
    FrontEnd* frontEnd = InstalledFrontEnd();
    if (record->socket && frontEnd != nullptr) frontEnd->WatchRequests(record->socket->fd, true);
}

void WithdrawWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || !record->socket) return;
    FrontEnd* frontEnd = InstalledFrontEnd();
    // The watch ends before the reset, while the descriptor number is still this socket's.
    if (!record->remote && frontEnd != nullptr) frontEnd->WatchRequests(record->socket->fd, false);
    record->socket.reset();
}

HWND FindWindowElsewhere(LPCWSTR className, LPCWSTR title) {
    if (!Bars().shareWindows || className == nullptr || title == nullptr) return nullptr;
    std::shared_ptr<WindowSocket> socket = ConnectWindowSocket(className, title);
    if (!socket) return nullptr;
    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->title = title;
    record->socket = std::move(socket);
    record->remote = true;
    return AddWindow(std::move(record));
}

bool BringForward(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return false;
    // True here means only that the request was sent, not that the window was raised.
    if (record->remote) return SendRaiseRequest(*record->socket);
    if (FrontEnd* frontEnd = InstalledFrontEnd()) frontEnd->RaiseWindow(window);
    return true;
}

}  // namespace platform
