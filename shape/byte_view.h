// A read-only window on a file's bytes whose reads fail instead of passing its end. Offsets are
// 64-bit so that an offset built from two 32-bit fields of a file cannot wrap before it is
// checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct ByteView {
    const BYTE* data;
    int64_t size;
};

// Reverses the order of `count` bytes in place; turns a big-endian integer into host order.
void ReverseBytes(int32_t count, BYTE* bytes);

// TRUE when the `length` bytes from `offset` lie inside the view.
BOOL ViewHolds(ByteView view, int64_t offset, int64_t length);

// The `length` bytes from `offset`; FALSE, leaving `part` alone, when they pass the end.
BOOL SubView(ByteView view, int64_t offset, int64_t length, ByteView* part);

// Each reads the value at `offset` into `value`; FALSE, leaving `value` alone, when its bytes
// pass the end of the view.
BOOL ReadByteAt(ByteView view, int64_t offset, BYTE* value);
BOOL ReadLittleUint16At(ByteView view, int64_t offset, uint16_t* value);
BOOL ReadLittleUint32At(ByteView view, int64_t offset, uint32_t* value);
BOOL ReadLittleInt32At(ByteView view, int64_t offset, int32_t* value);
BOOL ReadBigInt32At(ByteView view, int64_t offset, int32_t* value);
BOOL ReadLittleDoubleAt(ByteView view, int64_t offset, double* value);
