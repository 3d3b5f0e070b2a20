// Files are POSIX files; handles are kept in the platform's table so a stale or foreign handle
// is refused instead of touching memory.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/handles.h"
#include "platform/installed_front_end.h"
#include "platform/text/text_encoding.h"

namespace platform {

std::map<void*, std::unique_ptr<KernelObject>>& Handles() {
    static std::map<void*, std::unique_ptr<KernelObject>> handles;
    return handles;
}

FileObject::~FileObject() {
    if (fd >= 0) close(fd);
}

HANDLE AddHandle(std::unique_ptr<KernelObject> object) {
    HANDLE handle = object.get();
    Handles().emplace(handle, std::move(object));
    return handle;
}

}  // namespace platform

using platform::FileObject;
using platform::HandleAs;
using platform::SerialPortObject;

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
    if (name == nullptr || name[0] == 0) return INVALID_HANDLE_VALUE;
    if (int port = platform::SerialPortNumber(name); port != 0) {
        return platform::OpenSerialPort(port);
    }

    int flags = O_CLOEXEC;
    bool reading = (access & GENERIC_READ) != 0;
    bool writing = (access & GENERIC_WRITE) != 0;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    switch (creation) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            return INVALID_HANDLE_VALUE;
    }
    std::string path = platform::ToUtf8(name);
    int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<FileObject>();
    file->fd = fd;
    return platform::AddHandle(std::move(file));
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* countRead, void*) {
    if (countRead != nullptr) *countRead = 0;
    if (auto* port = HandleAs<SerialPortObject>(handle)) {
        DWORD got = 0;
        bool ok = buffer != nullptr && port->source->Read(static_cast<BYTE*>(buffer), count, &got);
        if (countRead != nullptr) *countRead = ok ? got : 0;
        if (auto* frontEnd = platform::InstalledFrontEnd())
            frontEnd->SerialRead(port->name, ok, got);
        return ok ? TRUE : FALSE;
    }
    auto* file = HandleAs<FileObject>(handle);
    if (file == nullptr) {
        // The poll reads a port handle that may hold no port: that read fails, traced as such.
        if (auto* frontEnd = platform::InstalledFrontEnd()) frontEnd->SerialRead("none", false, 0);
        return FALSE;
    }
    if (buffer == nullptr) return FALSE;
    DWORD total = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = read(file->fd, bytes + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FALSE;
        if (n == 0) break;
        total += static_cast<DWORD>(n);
    }
    if (countRead != nullptr) *countRead = total;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* countWritten, void*) {
    if (countWritten != nullptr) *countWritten = 0;
    if (buffer == nullptr && count > 0) return FALSE;
    if (auto* port = HandleAs<SerialPortObject>(handle)) {
        DWORD written = 0;
        bool ok = port->source->Write(static_cast<const BYTE*>(buffer), count, &written);
        if (countWritten != nullptr) *countWritten = written;
        return ok ? TRUE : FALSE;
    }
    auto* file = HandleAs<FileObject>(handle);
    if (file == nullptr) return FALSE;
    DWORD total = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t n = write(file->fd, bytes + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FALSE;
        total += static_cast<DWORD>(n);
    }
    if (countWritten != nullptr) *countWritten = total;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    return platform::Handles().erase(handle) > 0 ? TRUE : FALSE;
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    auto* file = HandleAs<FileObject>(handle);
    struct stat info {};
    if (file == nullptr || fstat(file->fd, &info) != 0) return INVALID_FILE_SIZE;
    auto size = static_cast<uint64_t>(info.st_size);
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}
