// How another process of the same user reaches a top-level window: a datagram socket in the
// user's runtime folder ($XDG_RUNTIME_DIR when only the user may enter it, else a private
// movingmap-<uid> folder in the temporary folder), named after the window's class and title.
// Internal to platform/.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// One end of a window's socket: the bound end of a window of ours, which requests arrive on,
// or the connected end of another process's window, which requests go out on.
struct WindowSocket {
    WindowSocket() = default;
    WindowSocket(const WindowSocket&) = delete;
    WindowSocket& operator=(const WindowSocket&) = delete;
    ~WindowSocket();

    int fd = -1;
    std::string path;  // the bound end only: the file it removes when it goes
    pid_t owner = 0;   // the process that bound it; a forked copy leaves the file alone
};

// Binds the socket of a window of ours, taking over the file of an instance that ended without
// removing it. Null when the name is taken by a live window, or there is no runtime folder.
std::shared_ptr<WindowSocket> BindWindowSocket(std::u16string_view className,
                                               std::u16string_view title);
// Connects to the socket of a live window of another process, or null.
std::shared_ptr<WindowSocket> ConnectWindowSocket(std::u16string_view className,
                                                  std::u16string_view title);

// Asks the window at the other end to come to the front; false when it cannot be sent now.
bool SendRaiseRequest(const WindowSocket& socket);
// Reads every request waiting on a bound socket; true when one of them asked for a raise.
bool TakeRaiseRequests(const WindowSocket& socket);

}  // namespace platform
