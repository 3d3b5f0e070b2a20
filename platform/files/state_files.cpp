/*
 * Finds the user's folders for state and settings and does the file work that lets data there
 * outlast a crash: positioned writes, flushes, a lock, and renames that never overwrite. Calls on
 * an open file look its descriptor up in the shared handle table, while the others turn a wide
 * path into UTF-8 and go straight to the kernel. For a new file to last, its bytes are flushed
 * through the handle and its name through the folder. Pruning and finding the last file share one
 * sorted listing, so name order stands for age there.
 */
#include "platform/files/state_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/handles.h"
#include "platform/text/text_encoding.h"

namespace {

// The time is given in UTC. `tm_year` counts from 1900 and `tm_mon` from 0, so 125 and 0 become
// 2025 and 1.
void FromTimespec(const timespec& when, SYSTEMTIME* time) {
    std::tm parts{};
    gmtime_r(&when.tv_sec, &parts);
    time->wYear = static_cast<WORD>(parts.tm_year + 1900);
    time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    time->wDay = static_cast<WORD>(parts.tm_mday);
    time->wHour = static_cast<WORD>(parts.tm_hour);
    time->wMinute = static_cast<WORD>(parts.tm_min);
    // A `tm` may hold second 60 for a leap second; it is kept within 0 to 59.
    time->wSecond = static_cast<WORD>(std::min(parts.tm_sec, 59));
    time->wMilliseconds = static_cast<WORD>(when.tv_nsec / 1000000);
}

// A closed or unknown handle, and one of a serial port, gives -1, which callers must test before
// using the descriptor.
int FdOf(HANDLE handle) {
    auto* file = platform::HandleAs<platform::FileObject>(handle);
    return file == nullptr ? -1 : file->fd;
}

struct Entry {
    std::string name;
    uint64_t size;
};

// The regular files of `folder` whose names start with `prefix`, in name order.
std::vector<Entry> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<Entry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return entries;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // A name shorter than the prefix compares unequal, and an empty prefix takes every name.
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat info {};
        if (stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        entries.push_back({name, static_cast<uint64_t>(info.st_size)});
    }
    closedir(dir);
    // readdir promises no order. Names compare byte by byte, so numbers in them need a fixed width
    // to sort by value: "a10" comes before "a9".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// An empty folder stays empty, since a slash added to it would name the root; opening "" then
// simply fails.
std::string WithSlash(LPCWSTR folder) {
    std::string path = platform::ToUtf8(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

void GetSystemTime(SYSTEMTIME* time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    FromTimespec(now, time);
}

// A variable that is unset or not an absolute path is passed over, so HOME "/h" alone gives
// "/h/.local/state/movingmap/". The folder is created before the capacity is checked, so it may
// exist even after FALSE.
BOOL GetStateFolder(WCHAR* folder, DWORD capacity) {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return FALSE;
    }
    const std::u16string wide = platform::FromUtf8(base + "/movingmap/");
    if (!CreateFolderW(wide.c_str())) return FALSE;
    if (wide.size() + 1 > capacity) return FALSE;
    std::copy(wide.begin(), wide.end(), folder);
    folder[wide.size()] = 0;
    return TRUE;
}

// Chooses like GetStateFolder but creates nothing, so the folder named may not exist yet.
BOOL GetConfigFolder(WCHAR* folder, DWORD capacity) {
    std::string path;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && config[0] == '/') {
        path = std::string(config) + "/movingmap/";
    } else if (home != nullptr && home[0] == '/') {
        path = std::string(home) + "/.config/movingmap/";
    } else {
        return FALSE;
    }
    const std::u16string wide = platform::FromUtf8(path);
    if (wide.size() + 1 > capacity) return FALSE;
    std::copy(wide.begin(), wide.end(), folder);
    folder[wide.size()] = 0;
    return TRUE;
}

// pwrite leaves the file's own position alone. After a short write the loop goes on with the rest:
// 60 of 100 bytes taken at offset 1000 leave 40 for offset 1060. On failure the bytes already
// written stay in the file.
BOOL WriteFileAt(HANDLE file, uint64_t offset, const void* bytes, DWORD count) {
    const int fd = FdOf(file);
    if (fd < 0 || (bytes == nullptr && count > 0)) return FALSE;
    const auto* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = pwrite(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FALSE;
        p += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<DWORD>(n);
    }
    return TRUE;
}

// fdatasync flushes the bytes and what is needed to read them back, such as a new length, but may
// leave out the time stamps.
BOOL FlushFileBuffers(HANDLE file) {
    const int fd = FdOf(file);
    return fd >= 0 && fdatasync(fd) == 0 ? TRUE : FALSE;
}

BOOL FlushFolder(LPCWSTR folder) {
    const int fd = open(WithSlash(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok ? TRUE : FALSE;
}

// Does not wait: a file locked elsewhere, even through another open in this process, gives
// INVALID_HANDLE_VALUE at once. The lock lasts as long as the handle, because CloseHandle destroys
// the object that closes the descriptor. The file itself stays behind.
HANDLE LockFileExclusive(LPCWSTR path) {
    const std::string name = platform::ToUtf8(path);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    // flock belongs to the open file: the kernel lets go of it when the process dies.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<platform::FileObject>();
    file->fd = fd;
    return platform::AddHandle(std::move(file));
}

// The link count falls to 0 when an open file loses its last name. A lock on such a file no longer
// keeps others out, as they would create and lock a new file under the old path.
BOOL FileHasName(HANDLE file) {
    struct stat info {};
    const int fd = FdOf(file);
    return fd >= 0 && fstat(fd, &info) == 0 && info.st_nlink > 0 ? TRUE : FALSE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
    const std::string source = platform::ToUtf8(from);
    const std::string target = platform::ToUtf8(to);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return TRUE;
    }
    // Other errors, such as an existing target or another file system, are final; nothing is
    // copied.
    if (errno != EINVAL && errno != ENOSYS) return FALSE;
    // A file system without the flag: a hard link fails on an existing name as well.
    if (link(source.c_str(), target.c_str()) != 0) return FALSE;
    // Until this both names lead to the same file, so stopping in between loses no data.
    unlink(source.c_str());
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    return unlink(platform::ToUtf8(path).c_str()) == 0 ? TRUE : FALSE;
}

// On FALSE neither result is touched, and either pointer may be null when that fact is not wanted.
BOOL GetFileFacts(LPCWSTR path, uint64_t* size, SYSTEMTIME* lastWrite) {
    struct stat info {};
    if (stat(platform::ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return FALSE;
    if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
    if (lastWrite != nullptr) FromTimespec(info.st_mtim, lastWrite);
    return TRUE;
}

// Deletes from the front of the name order until both limits hold. With three files of 5 bytes,
// `keep` 2 and `largestTotal` 8, the first goes for the count and the second for the size, leaving
// one. So `keep` is a ceiling and not a promise, and a negative one counts as 0.
void PruneFiles(LPCWSTR folder, LPCWSTR prefix, int32_t keep, uint64_t largestTotal) {
    const std::string path = WithSlash(folder);
    std::vector<Entry> entries = FilesStartingWith(path, platform::ToUtf8(prefix));
    uint64_t total = 0;
    for (const Entry& entry : entries) total += entry.size;
    size_t left = entries.size();
    for (const Entry& entry : entries) {
        if (left <= static_cast<size_t>(std::max(keep, 0)) && total <= largestTotal) break;
        unlink((path + entry.name).c_str());
        total -= entry.size;
        --left;
    }
}

// Gives the greatest name without its folder; `name` is left untouched when no file matches or the
// name and its terminator do not fit.
BOOL FindLastFile(LPCWSTR folder, LPCWSTR prefix, WCHAR* name, DWORD capacity) {
    std::vector<Entry> entries = FilesStartingWith(WithSlash(folder), platform::ToUtf8(prefix));
    if (entries.empty()) return FALSE;
    const std::u16string wide = platform::FromUtf8(entries.back().name);
    if (wide.size() + 1 > capacity) return FALSE;
    std::copy(wide.begin(), wide.end(), name);
    name[wide.size()] = 0;
    return TRUE;
}
