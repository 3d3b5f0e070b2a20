// Files are POSIX files; handles are kept in the platform's table so a stale or foreign handle
// is refused instead of touching memory.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files/handles.h"
#include "platform/installed_front_end.h"
#include "platform/serial/read_cut.h"
#include "platform/text/text_encoding.h"

namespace {

// Opens without waiting and keeps only a regular file: a FIFO opened for reading waits for a
// writer and a device may wait for its line, and neither is a file the program reads or
// writes. O_NOCTTY keeps a terminal from becoming the program's own.
int OpenRegularFile(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat info {};
    const int status = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fcntl(fd, F_GETFL) : -1;
    // Reads and writes of the regular file then wait for the disk as they always do.
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until `count` bytes or the end of the file, from the file's position or, with `at` not
// negative, from that offset; the count read, or -1 on an error.
int64_t ReadUpTo(int fd, char* bytes, size_t count, int64_t at) {
    size_t total = 0;
    while (total < count) {
        ssize_t n = at < 0 ? read(fd, bytes + total, count - total)
                           : pread(fd, bytes + total, count - total,
                                   static_cast<off_t>(at + static_cast<int64_t>(total)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(total);
}

}  // namespace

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

    int flags = 0;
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
    int fd = OpenRegularFile(platform::ToUtf8(name), flags);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    auto file = std::make_unique<FileObject>();
    file->fd = fd;
    return platform::AddHandle(std::move(file));
}

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD error) {
    lastError = error;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* countRead, OVERLAPPED* overlapped) {
    if (countRead != nullptr) *countRead = 0;
    if (auto* port = HandleAs<SerialPortObject>(handle)) {
        // The port record is not looked at once the read is over: what the front end held
        // back meanwhile is delivered as WhileReading ends.
        const std::string name = port->name;
        platform::SerialSource* source = port->source.get();
        DWORD got = 0;
        bool ok = false;
        auto read = [&] {
            ok = buffer != nullptr && source->Read(static_cast<BYTE*>(buffer), count, &got);
        };
        platform::BeginRead(source);
        auto* frontEnd = platform::InstalledFrontEnd();
        if (frontEnd != nullptr) {
            frontEnd->WhileReading(read);
        } else {
            read();
        }
        const bool cut = platform::EndRead();
        if (cut) {
            // The bytes of a cut read are dropped, as the next poll's purge would drop them.
            ok = false;
            got = 0;
        }
        if (countRead != nullptr) *countRead = ok ? got : 0;
        if (frontEnd != nullptr) frontEnd->SerialRead(name, ok, got);
        if (!ok) SetLastError(cut ? ERROR_OPERATION_ABORTED : ERROR_READ_FAULT);
        return ok ? TRUE : FALSE;
    }
    auto* file = HandleAs<FileObject>(handle);
    if (file == nullptr) {
        // The poll reads a port handle that may hold no port: that read fails, traced as such.
        if (auto* frontEnd = platform::InstalledFrontEnd()) frontEnd->SerialRead("none", false, 0);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (buffer == nullptr) return FALSE;
    const int64_t at =
        overlapped == nullptr
            ? -1
            : static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) |
                                   overlapped->Offset);
    if (overlapped != nullptr && at < 0) return FALSE;  // past any offset a file can have
    const int64_t total = ReadUpTo(file->fd, static_cast<char*>(buffer), count, at);
    if (total < 0) return FALSE;
    if (countRead != nullptr) *countRead = static_cast<DWORD>(total);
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

DWORD GetFileAttributesW(LPCWSTR name) {
    struct stat info {};
    if (name == nullptr || name[0] == 0 || stat(platform::ToUtf8(name).c_str(), &info) != 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BYTE* ReadFileWhole(LPCWSTR path, DWORD mostBytes, DWORD* size) {
    *size = 0;
    // A port name is never a file to read whole.
    if (path == nullptr || platform::SerialPortNumber(path) != 0) return nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD sizeHigh = 0;
    const DWORD length = GetFileSize(file, &sizeHigh);
    // Below INVALID_FILE_SIZE, the largest DWORD, the room for the zero byte fits a 32-bit size_t.
    BYTE* bytes = length != INVALID_FILE_SIZE && sizeHigh == 0 && length <= mostBytes
                      ? static_cast<BYTE*>(std::calloc(static_cast<size_t>(length) + 1, 1))
                      : nullptr;
    // A file that shrank meanwhile gives what was there.
    if (bytes != nullptr && !ReadFile(file, bytes, length, size, nullptr)) {
        std::free(bytes);
        bytes = nullptr;
    }
    CloseHandle(file);
    return bytes;
}
