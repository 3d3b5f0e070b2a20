// Bitmap objects: loading from resources, their BITMAP record, deletion.
#include <cstring>

#include "platform/drawing.h"
#include "platform/platform_state.h"
#include "platform/resources.h"
#include "platform/windowing.h"

using platform::State;

namespace platform {

// Keeps bitmap objects in a table keyed by their own address, which doubles as the handle.
// LoadBitmapW adds an entry that owns the object, and DeleteObject erases it. LiveBitmap finds a
// handle by lookup without dereferencing it, so GetObjectW returns 0 for a deleted bitmap. The
// stock bitmap lives in the state itself, outside the table, and is compared separately.
BitmapObject* LiveBitmap(HGDIOBJ object) {
    PlatformState& s = State();
    if (object == &s.stockBitmap) return &s.stockBitmap;
    auto it = s.bitmaps.find(object);
    return it == s.bitmaps.end() ? nullptr : it->second.get();
}

}  // namespace platform

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr || !IS_INTRESOURCE(name)) return nullptr;
    auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    for (const BitmapResource& resource : instance->bitmaps) {
        if (resource.id != id) continue;
        // The signs are tested before the casts, which would turn a negative size into a huge one.
        // A malformed entry ends the search, even if a later one has the same id.
        if (resource.width <= 0 || resource.height <= 0 ||
            resource.pixels.size() !=
                static_cast<size_t>(resource.width) * static_cast<size_t>(resource.height)) {
            return nullptr;
        }
        auto bitmap = std::make_unique<BitmapObject>(
            resource.width, resource.height,
            std::vector<uint32_t>(resource.pixels.begin(), resource.pixels.end()));
        // Taken before the move, which leaves `bitmap` null.
        HBITMAP handle = bitmap.get();
        State().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    }
    return nullptr;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    const BitmapObject* bitmap = platform::LiveBitmap(object);
    if (bitmap == nullptr) return 0;
    constexpr int recordSize = static_cast<int>(sizeof(BITMAP));
    // A null buffer asks only for the size needed, whatever `size` says.
    if (buffer == nullptr) return recordSize;
    if (size < recordSize) return 0;
    // Fields not set below stay zero. As an example of the row size, 3 pixels of 24 bits are 72
    // bits: (72 + 15) / 16 * 2 gives 10 bytes.
    BITMAP record{};
    record.bmWidth = bitmap->width;
    record.bmHeight = bitmap->height;
    // Rows of a device bitmap are padded to a multiple of two bytes.
    record.bmWidthBytes = (bitmap->width * bitmap->bitsPerPixel + 15) / 16 * 2;
    record.bmPlanes = 1;
    record.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    std::memcpy(buffer, &record, sizeof record);
    return recordSize;
}

BOOL DeleteObject(HGDIOBJ object) {
    platform::PlatformState& s = State();
    if (object == &s.stockBitmap || object == &s.whiteBrush) return TRUE;  // stock: kept
    auto it = s.bitmaps.find(object);
    // Erasing destroys the object, so a bitmap still selected into a device context is refused, as
    // is an unknown handle.
    if (it == s.bitmaps.end() || it->second->selectedInto != nullptr) return FALSE;
    s.bitmaps.erase(it);
    return TRUE;
}
