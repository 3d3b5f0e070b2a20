// Bitmap objects: creation, loading from resources, their BITMAP record, deletion.
#include <cstring>
#include <new>

#include "platform/drawing/drawing.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/resources/resources.h"
#include "platform/windows/windowing.h"

using platform::Drawing;

namespace {

// The sum is taken in 64 bits, where sides below 2^31 cannot overflow.
int64_t LiveBitmapBytes() {
    // Adds four bytes per 32-bit pixel and one per 8-bit index, walking the whole map on each
    // call, so no running total has to be kept in step with creation and deletion.
    int64_t bytes = 0;
    for (const auto& [handle, bitmap] : Drawing().bitmaps) {
        bytes += static_cast<int64_t>(bitmap->pixels.size()) * 4 +
                 static_cast<int64_t>(bitmap->indexes.size());
    }
    return bytes;
}

}  // namespace

namespace platform {

bool BitmapMemoryHolds(int64_t bytes) {
    // The order matters: a request already over the limit is turned away before the addition, so
    // the sum cannot overflow on a huge `bytes`.
    return bytes >= 0 && bytes <= kBitmapMemory && LiveBitmapBytes() + bytes <= kBitmapMemory;
}

// Finds the object by comparing addresses, without dereferencing `object`, so null or a handle of
// another kind simply gives null. The stock bitmap is tested by its own address.
BitmapObject* LiveBitmap(HGDIOBJ object) {
    DrawingObjects& s = Drawing();
    if (object == &s.stockBitmap) return &s.stockBitmap;
    auto it = s.bitmaps.find(object);
    return it == s.bitmaps.end() ? nullptr : it->second.get();
}

}  // namespace platform

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    // The name must be a resource number carried in the pointer's value; a real string is refused.
    if (instance == nullptr || !IS_INTRESOURCE(name)) return nullptr;
    auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    for (const BitmapResource& resource : instance->bitmaps) {
        if (resource.id != id) continue;
        // The first entry with the number decides: if its pixel count differs from width times
        // height, the load fails and no later entry is tried.
        if (resource.width <= 0 || resource.height <= 0 ||
            resource.pixels.size() !=
                static_cast<size_t>(resource.width) * static_cast<size_t>(resource.height)) {
            return nullptr;
        }
        auto bitmap = std::make_unique<BitmapObject>(
            resource.width, resource.height,
            std::vector<uint32_t>(resource.pixels.begin(), resource.pixels.end()));
        HBITMAP handle = bitmap.get();
        Drawing().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    }
    return nullptr;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    if (bitsPerPixel != 8 && bitsPerPixel != 32) return nullptr;
    const int64_t count = int64_t{width} * height;  // below 2^62
    // The count is checked on its own first, because a count near 2^62 times 4 bytes would
    // overflow 64 bits.
    if (count > platform::kBitmapMemory ||
        !platform::BitmapMemoryHolds(count * (bitsPerPixel / 8))) {
        return nullptr;
    }
    const auto w = static_cast<size_t>(width);
    std::unique_ptr<BitmapObject> bitmap;
    try {
        if (bitsPerPixel == 8) {
            std::vector<uint8_t> indexes(static_cast<size_t>(count));  // 0: black
            if (bits != nullptr) {
                // Source rows are padded to an even number of bytes, while the stored rows are
                // packed. At width 5 the stride is 6: row 1 is read from byte 6 and stored at
                // index 5.
                const size_t stride = (w + 1) / 2 * 2;
                for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
                    std::memcpy(indexes.data() + y * w,
                                static_cast<const uint8_t*>(bits) + y * stride, w);
                }
            }
            bitmap = std::make_unique<BitmapObject>(width, height, std::move(indexes));
        } else {
            std::vector<uint32_t> pixels(static_cast<size_t>(count), 0xFF000000u);
            if (bits != nullptr) {
                std::memcpy(pixels.data(), bits, pixels.size() * sizeof(uint32_t));
                // The caller's top byte is overridden, so that every stored pixel is opaque.
                for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
            }
            bitmap = std::make_unique<BitmapObject>(width, height, std::move(pixels));
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    HBITMAP handle = bitmap.get();
    Drawing().bitmaps.emplace(handle, std::move(bitmap));
    return handle;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    const BitmapObject* bitmap = platform::LiveBitmap(object);
    if (bitmap == nullptr) return 0;
    constexpr int recordSize = static_cast<int>(sizeof(BITMAP));
    // A null buffer asks for the size needed, whatever `size` says.
    if (buffer == nullptr) return recordSize;
    if (size < recordSize) return 0;
    // Fields not set below stay zero. For an 8-bit bitmap 5 pixels wide, bmWidthBytes is (40 + 15)
    // / 16 * 2 = 6, the same stride CreateBitmap reads.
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
    platform::DrawingObjects& s = Drawing();
    if (object == &s.stockBitmap || object == &s.whiteBrush) return TRUE;  // stock: kept
    if (platform::LivePen(object) != nullptr) return platform::DeletePen(object) ? TRUE : FALSE;
    if (platform::LiveFont(object) != nullptr) return platform::DeleteFont(object) ? TRUE : FALSE;
    auto it = s.bitmaps.find(object);
    // A bitmap still selected is kept and the call fails; it must be deselected before it can be
    // deleted.
    if (it == s.bitmaps.end() || it->second->selectedInto != nullptr) return FALSE;
    // The map owns the object, so erasing the entry frees its pixels and ends the handle.
    s.bitmaps.erase(it);
    return TRUE;
}
