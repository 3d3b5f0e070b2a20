// The temporary file sits beside the target because rename is atomic only within one file
// system; fsync before the rename keeps a crash from leaving the new name on empty blocks.
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/text/text_encoding.h"

namespace {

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

// A fresh name beside `target` ("folder/.name.XXXXXXXX.tmp"), opened exclusively; -1 when
// none could be made (a missing folder, no room, no right to create).
int CreateTemporary(const std::string& target, std::string& temporary) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char tag[16];
        snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
        temporary = folder + "." + name + "." + tag + ".tmp";
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

BOOL ReplaceFileWhole(LPCWSTR path, const void* bytes, DWORD count) {
    if (path == nullptr || path[0] == 0 || (bytes == nullptr && count > 0)) return FALSE;
    const std::string target = platform::ToUtf8(path);
    std::string temporary;
    int fd = CreateTemporary(target, temporary);
    if (fd < 0) return FALSE;

    struct stat existing {};
    bool ok = true;
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, static_cast<const char*>(bytes), count) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return FALSE;
    }
    // The rename itself lasts only once the folder is on the disk; failing that is no reason to
    // report the file unwritten.
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return TRUE;
}
