// Datagram sockets in the user's runtime folder: the folder is the user's own (mode 0700), so
// only the user's processes reach a window, and each request is one whole datagram.
#include "platform/shell/window_sockets.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/text/text_encoding.h"

namespace platform {
namespace {

constexpr std::string_view kRaise = "raise";

// The part of a socket name for one text: letters, digits, '.' and '_' as they are, every
// other byte of its UTF-8 as %XX, so that '-' separates class and title unambiguously.
std::string NamePart(std::u16string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : ToUtf8(text)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_') {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    return name;
}

// Whether only this user may enter `folder`: a real folder (no link), the user's own, with no
// rights for the group or others. Any other folder lets others plant or read the sockets.
bool PrivateFolder(const std::string& folder) {
    struct stat status;
    return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == getuid() && (status.st_mode & 077) == 0;
}

// The user's runtime folder, when it is private. A session without one (a bare X server, a
// login over ssh), or with one that others may enter, gets a folder of its own under $TMPDIR
// or /tmp, used only when it is private too.
bool RuntimeFolder(std::string& folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime)) {
        folder = runtime;
        return true;
    }
    const char* temporary = std::getenv("TMPDIR");
    folder = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    folder += "/movingmap-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return PrivateFolder(folder);
}

// The socket's address; false without a usable runtime folder or when the path does not fit.
bool WindowAddress(std::u16string_view className, std::u16string_view title, sockaddr_un& address,
                   std::string& path) {
    std::string folder;
    if (!RuntimeFolder(folder)) return false;
    path = folder + "/movingmap-" + NamePart(className) + "-" + NamePart(title);
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int NewSocket(int flags) {
    return socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | flags, 0);
}

bool Connect(int fd, const sockaddr_un& address) {
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// A socket for the window's address, neither bound nor connected yet, and that address; null
// without one or the other.
std::shared_ptr<WindowSocket> NewWindowSocket(std::u16string_view className,
                                              std::u16string_view title, int flags,
                                              sockaddr_un& address, std::string& path) {
    if (!WindowAddress(className, title, address, path)) return nullptr;
    auto socket = std::make_shared<WindowSocket>();
    socket->fd = NewSocket(flags);
    if (socket->fd < 0) return nullptr;
    return socket;
}

// Whether a file at the address is left over: nobody receives on it any more.
bool LeftOver(const sockaddr_un& address) {
    int probe = NewSocket(0);
    if (probe < 0) return false;
    bool refused = !Connect(probe, address) && errno == ECONNREFUSED;
    close(probe);
    return refused;
}

}  // namespace

WindowSocket::~WindowSocket() {
    if (fd >= 0) close(fd);
    if (!path.empty() && owner == getpid()) unlink(path.c_str());
}

std::shared_ptr<WindowSocket> BindWindowSocket(std::u16string_view className,
                                               std::u16string_view title) {
    sockaddr_un address;
    std::string path;
    auto socket = NewWindowSocket(className, title, SOCK_NONBLOCK, address, path);
    if (socket == nullptr) return nullptr;
    auto bind = [&] {
        return ::bind(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
               0;
    };
    if (!bind()) {
        // An instance that crashed leaves its file behind; a live one keeps its name.
        if (errno != EADDRINUSE || !LeftOver(address)) return nullptr;
        unlink(path.c_str());
        if (!bind()) return nullptr;
    }
    socket->path = path;
    socket->owner = getpid();
    return socket;
}

std::shared_ptr<WindowSocket> ConnectWindowSocket(std::u16string_view className,
                                                  std::u16string_view title) {
    sockaddr_un address;
    std::string path;
    auto socket = NewWindowSocket(className, title, 0, address, path);
    if (socket == nullptr || !Connect(socket->fd, address)) return nullptr;
    return socket;
}

bool SendRaiseRequest(const WindowSocket& socket) {
    // Never wait: a window whose process has stopped reading must not hang the sender.
    return send(socket.fd, kRaise.data(), kRaise.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
           static_cast<ssize_t>(kRaise.size());
}

bool TakeRaiseRequests(const WindowSocket& socket) {
    bool raise = false;
    char request[16];
    for (;;) {
        ssize_t got = recv(socket.fd, request, sizeof(request), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) continue;
            return raise;
        }
        if (std::string_view(request, static_cast<size_t>(got)) == kRaise) raise = true;
    }
}

}  // namespace platform
