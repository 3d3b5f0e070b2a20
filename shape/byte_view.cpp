/*
 * Reads numbers out of a file's bytes without running past their end. The multi-byte reads go
 * through ReadOrderedAt to CopyBytesAt, which has ViewHolds check the range before a byte is
 * touched, so a refused read leaves the output as it was. SubView makes the same check but hands
 * out a pointer instead of a copy.
 */
#include "shape/byte_view.h"

#include <bit>
#include <cstring>

namespace {

BOOL CopyBytesAt(ByteView view, int64_t offset, void* out, int64_t length) {
    if (!ViewHolds(view, offset, length)) return FALSE;
    std::memcpy(out, view.data + offset, static_cast<size_t>(length));
    return TRUE;
}

// A file value of `T`'s size, copied out byte by byte, then put in host order.
template <typename T>
BOOL ReadOrderedAt(ByteView view, int64_t offset, std::endian order, T* value) {
    BYTE bytes[sizeof(T)];
    if (!CopyBytesAt(view, offset, bytes, sizeof(T))) return FALSE;
    // Only a file order unlike the host's needs reversing: big-endian 00 00 01 02 on a
    // little-endian host becomes 02 01 00 00, which is 258.
    if (order != std::endian::native) ReverseBytes(sizeof(T), bytes);
    std::memcpy(value, bytes, sizeof(T));
    return TRUE;
}

}  // namespace

void ReverseBytes(int32_t count, BYTE* bytes) {
    for (int32_t k = 0; k < count / 2; ++k) {
        const BYTE swapped = bytes[k];
        bytes[k] = bytes[count - 1 - k];
        bytes[count - 1 - k] = swapped;
    }
}

// In a view of size 10, offset 8 with length 3 fails because only 2 bytes are left, while offset
// 10 with length 0 holds.
BOOL ViewHolds(ByteView view, int64_t offset, int64_t length) {
    // Both operands are checked non-negative first, so the subtraction cannot wrap.
    return offset >= 0 && length >= 0 && view.size >= 0 && offset <= view.size &&
                   length <= view.size - offset
               ? TRUE
               : FALSE;
}

BOOL SubView(ByteView view, int64_t offset, int64_t length, ByteView* part) {
    if (!ViewHolds(view, offset, length)) return FALSE;
    // The part shares the view's bytes, so it must not outlive them.
    part->data = view.data + offset;
    part->size = length;
    return TRUE;
}

BOOL ReadByteAt(ByteView view, int64_t offset, BYTE* value) {
    return CopyBytesAt(view, offset, value, 1);
}

BOOL ReadLittleUint16At(ByteView view, int64_t offset, uint16_t* value) {
    return ReadOrderedAt(view, offset, std::endian::little, value);
}

BOOL ReadLittleUint32At(ByteView view, int64_t offset, uint32_t* value) {
    return ReadOrderedAt(view, offset, std::endian::little, value);
}

BOOL ReadLittleInt32At(ByteView view, int64_t offset, int32_t* value) {
    return ReadOrderedAt(view, offset, std::endian::little, value);
}

BOOL ReadBigInt32At(ByteView view, int64_t offset, int32_t* value) {
    return ReadOrderedAt(view, offset, std::endian::big, value);
}

BOOL ReadLittleDoubleAt(ByteView view, int64_t offset, double* value) {
    return ReadOrderedAt(view, offset, std::endian::little, value);
}
