#include "shape/byte_view.h"

#include <bit>
#include <cstring>

namespace {

BOOL CopyBytesAt(ByteView view, int64_t offset, void* out, int64_t length) {
    if (!ViewHolds(view, offset, length)) return FALSE;
    std::memcpy(out, view.data + offset, static_cast<size_t>(length));
    return TRUE;
}

// File values are copied out byte by byte, then put in host order.
void ToHostFromLittle(int32_t count, BYTE* bytes) {
    if constexpr (std::endian::native == std::endian::big) ReverseBytes(count, bytes);
}

void ToHostFromBig(int32_t count, BYTE* bytes) {
    if constexpr (std::endian::native == std::endian::little) ReverseBytes(count, bytes);
}

}  // namespace

void ReverseBytes(int32_t count, BYTE* bytes) {
    for (int32_t k = 0; k < count / 2; ++k) {
        const BYTE swapped = bytes[k];
        bytes[k] = bytes[count - 1 - k];
        bytes[count - 1 - k] = swapped;
    }
}

BOOL ViewHolds(ByteView view, int64_t offset, int64_t length) {
    // Both operands are checked non-negative first, so the subtraction cannot wrap.
    return offset >= 0 && length >= 0 && view.size >= 0 && offset <= view.size &&
                   length <= view.size - offset
               ? TRUE
               : FALSE;
}

BOOL SubView(ByteView view, int64_t offset, int64_t length, ByteView* part) {
    if (!ViewHolds(view, offset, length)) return FALSE;
    part->data = view.data + offset;
    part->size = length;
    return TRUE;
}

BOOL ReadByteAt(ByteView view, int64_t offset, BYTE* value) {
    return CopyBytesAt(view, offset, value, 1);
}

BOOL ReadLittleUint16At(ByteView view, int64_t offset, uint16_t* value) {
    BYTE bytes[2];
    if (!CopyBytesAt(view, offset, bytes, 2)) return FALSE;
    *value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return TRUE;
}

BOOL ReadLittleUint32At(ByteView view, int64_t offset, uint32_t* value) {
    BYTE bytes[4];
    if (!CopyBytesAt(view, offset, bytes, 4)) return FALSE;
    ToHostFromLittle(4, bytes);
    std::memcpy(value, bytes, 4);
    return TRUE;
}

BOOL ReadLittleInt32At(ByteView view, int64_t offset, int32_t* value) {
    BYTE bytes[4];
    if (!CopyBytesAt(view, offset, bytes, 4)) return FALSE;
    ToHostFromLittle(4, bytes);
    std::memcpy(value, bytes, 4);
    return TRUE;
}

BOOL ReadBigInt32At(ByteView view, int64_t offset, int32_t* value) {
    BYTE bytes[4];
    if (!CopyBytesAt(view, offset, bytes, 4)) return FALSE;
    ToHostFromBig(4, bytes);
    std::memcpy(value, bytes, 4);
    return TRUE;
}

BOOL ReadLittleDoubleAt(ByteView view, int64_t offset, double* value) {
    BYTE bytes[8];
    if (!CopyBytesAt(view, offset, bytes, 8)) return FALSE;
    ToHostFromLittle(8, bytes);
    std::memcpy(value, bytes, 8);
    return TRUE;
}
