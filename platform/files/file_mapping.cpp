// File views are private read-only mmap()s of the file; each is kept in the handle table
// under its address, so that an unknown address is refused and ResetPlatform unmaps what is
// left.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/files/handles.h"

namespace {

struct MappingObject : platform::KernelObject {
    int fd = -1;
    uint64_t size = 0;
    ~MappingObject() override {
        if (fd >= 0) close(fd);
    }
};

struct ViewObject : platform::KernelObject {
    void* base = nullptr;
    size_t length = 0;
    ~ViewObject() override { munmap(base, length); }
};

}  // namespace

HANDLE CreateFileMappingW(HANDLE file, void* security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name) {
    auto* opened = platform::HandleAs<platform::FileObject>(file);
    if (opened == nullptr || security != nullptr || protect != PAGE_READONLY ||
        maximumSizeHigh != 0 || maximumSizeLow != 0 || name != nullptr) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(opened->fd, &info) != 0) return nullptr;
    auto mapping = std::make_unique<MappingObject>();
    // Its own descriptor, so that the file's handle may be closed while the mapping lives.
    mapping->fd = dup(opened->fd);
    if (mapping->fd < 0) return nullptr;
    mapping->size = static_cast<uint64_t>(info.st_size);
    return platform::AddHandle(std::move(mapping));
}

const void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                          size_t bytes) {
    auto* from = platform::HandleAs<MappingObject>(mapping);
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if (from == nullptr || access != FILE_MAP_READ || offset % FILE_VIEW_GRANULARITY != 0 ||
        offset > from->size) {
        return nullptr;
    }
    const uint64_t length = bytes == 0 ? from->size - offset : bytes;
    if (length == 0 || length > from->size - offset || length > SIZE_MAX) return nullptr;
    // The pages are filled in when mapped, in one go, rather than one fault at a time: a view
    // is read from its start to its end.
    void* base = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                      from->fd, static_cast<off_t>(offset));
    if (base == MAP_FAILED) return nullptr;
    auto view = std::make_unique<ViewObject>();
    view->base = base;
    view->length = static_cast<size_t>(length);
    platform::Handles().emplace(base, std::move(view));
    return base;
}

BOOL UnmapViewOfFile(const void* base) {
    auto& handles = platform::Handles();
    auto it = handles.find(const_cast<void*>(base));
    if (it == handles.end() || dynamic_cast<ViewObject*>(it->second.get()) == nullptr) {
        return FALSE;
    }
    handles.erase(it);
    return TRUE;
}
