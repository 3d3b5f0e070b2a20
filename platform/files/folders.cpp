/*
 * Makes folders together with their missing parents, lists files by how their names end, sets an
 * open file's length and makes paths absolute. Wide strings become UTF-8 for the POSIX calls, and
 * names read from the disk are turned back. Only the length call goes through the handle table, so
 * it needs a file handle still open.
 */
#include "platform/files/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/handles.h"
#include "platform/text/text_encoding.h"

namespace {

bool MakeFolder(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    // The search starts before the last character, so a closing slash is not taken for the
    // parent's end: "/a/b" is searched from index 2 and gives "/a", whose only slash, at 0, ends
    // the recursion.
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !MakeFolder(path.substr(0, slash))) return false;
    // EEXIST is accepted because another process may make the folder first; the second stat then
    // tells whether it really is a folder.
    return (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && stat(path.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

}  // namespace

BOOL CreateFolderW(LPCWSTR path) {
    std::string folder = platform::ToUtf8(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return !folder.empty() && MakeFolder(folder) ? TRUE : FALSE;
}

int32_t ForEachFileEndingWith(LPCWSTR folder, LPCWSTR suffix,
                              void (*each)(void* context, LPCWSTR name), void* context) {
    std::string path = platform::ToUtf8(folder);
    if (path.empty() || path.back() != '/') path += '/';
    const std::string ending = platform::ToUtf8(suffix);
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() <= ending.size() ||
                name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
                continue;
            }
            struct stat info {};
            if (stat((path + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    // The folder is closed by now, so `each` may delete or rename files in it; the name it gets
    // lives only during the call.
    for (const std::string& name : names) each(context, platform::FromUtf8(name).c_str());
    return static_cast<int32_t>(names.size());
}

BOOL SetFileLength(HANDLE file, uint64_t length) {
    auto* object = platform::HandleAs<platform::FileObject>(file);
    if (object == nullptr) return FALSE;
    return ftruncate(object->fd, static_cast<off_t>(length)) == 0 ? TRUE : FALSE;
}

DWORD GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR buffer, LPWSTR* filePart) {
    if (path == nullptr || buffer == nullptr || capacity == 0) return 0;
    std::u16string full = path;
    if (full.empty() || full[0] != u'/') {
        std::vector<char> folder(4096);
        if (getcwd(folder.data(), folder.size()) == nullptr) return 0;
        std::u16string base = platform::FromUtf8(folder.data());
        if (base.empty() || base.back() != u'/') base += u'/';
        full = base + full;
    }
    // `capacity` counts the terminator: "/a/b" needs 5.
    if (full.size() + 1 > capacity) return 0;
    std::copy(full.begin(), full.end(), buffer);
    buffer[full.size()] = 0;
    // A path that ends with a slash leaves this at the terminator.
    if (filePart != nullptr) *filePart = buffer + full.rfind(u'/') + 1;
    return static_cast<DWORD>(full.size());
}
