// The temporary file sits beside the file it replaces because rename is atomic only within one
// file system; fsync before the rename keeps a crash from leaving the new name on empty blocks,
// and fsync of the folder after it keeps the rename itself.
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <string>

#include "platform/text/text_encoding.h"

namespace {

// The kernel follows at most 40 links in one path; a longer chain is a loop.
constexpr int kMostLinks = 40;
// A temporary name is never longer than the name it replaces, so that any legal name saves,
// except that a short name may take this many bytes, which every file system allows.
constexpr size_t kShortTemporaryName = 24;

bool WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// "folder/" of a path ("" for a bare name) and the name after it.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file a save replaces: `path` with the links at its end followed, so that a link goes on
// naming the same file, which now holds the new text. A dangling link gives the name it points
// to, which the save then creates. False for a loop of links.
bool ResolveLinks(std::string path, std::string& target) {
    for (int link = 0; link < kMostLinks; ++link) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<size_t>(n) >= to.size()) return false;
        to.resize(static_cast<size_t>(n));
        path = to[0] == '/' ? to : FolderOf(path) + to;
    }
    return false;
}

// A fresh name in the open folder beside `name` (".XXXXXXXX.name", cut to the length of the
// name), created exclusively; -1 when none could be made (no room, no right to create).
int CreateTemporary(int folder, const std::string& name, std::string& temporary) {
    std::random_device random;
    const size_t length = std::max(name.size(), kShortTemporaryName);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char tag[16];
        snprintf(tag, sizeof tag, ".%08x.", static_cast<unsigned>(random()));
        temporary = (tag + name).substr(0, length);
        int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the new file and renames it over `name` in the open folder; on failure the new file is
// gone and `name` as it was.
bool ReplaceInFolder(int folder, const std::string& name, const char* bytes, size_t count) {
    struct stat existing {};
    const bool exists = fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // A FIFO, a device or a folder of that name is not a file to replace.
    if (exists && !S_ISREG(existing.st_mode)) return false;
    std::string temporary;
    const int fd = CreateTemporary(folder, name, temporary);
    if (fd < 0) return false;
    bool ok = true;
    if (exists) {
        // Only a process allowed to give files away keeps the owner; for others the file
        // becomes theirs, as a new one would. The bits come after: a new owner clears set-id.
        const bool ownerKept = fchown(fd, existing.st_uid, existing.st_gid) == 0;
        static_cast<void>(ownerKept);
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, bytes, count) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
    if (!ok) unlinkat(folder, temporary.c_str(), 0);
    return ok;
}

}  // namespace

BOOL ReplaceFileWhole(LPCWSTR path, const void* bytes, DWORD count) {
    if (path == nullptr || path[0] == 0 || (bytes == nullptr && count > 0)) return FALSE;
    std::string target;
    if (!ResolveLinks(platform::ToUtf8(path), target)) return FALSE;
    const std::string folderPath = FolderOf(target);
    const std::string name = target.substr(folderPath.size());
    if (name.empty()) return FALSE;
    const int folder =
        open(folderPath.empty() ? "." : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return FALSE;
    bool ok = ReplaceInFolder(folder, name, static_cast<const char*>(bytes), count);
    // Only a folder on the disk keeps the rename through a power cut, so the save is done only
    // then; a file system that syncs no folders (EINVAL) keeps it by itself.
    ok = ok && (fsync(folder) == 0 || errno == EINVAL);
    close(folder);
    return ok ? TRUE : FALSE;
}
