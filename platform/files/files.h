// Files: files and devices opened by name, read, written and closed through handles. Wide
// paths become UTF-8 POSIX paths; "COM1:" to "COM9:" open serial sources
// (platform/serial/serial.h).
//
// In this folder: files (the calls), handles (the table of open files and ports: a stale or
// foreign handle is refused, never followed), atomic_file (replacing a whole file safely).
#pragma once

#include "platform/win_types.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);

// The place of a positioned read in its file: the byte offset, in two halves.
struct OVERLAPPED {
    DWORD Offset;
    DWORD OffsetHigh;
};

// The reason of the last failed ReadFile or PurgeComm of this thread: ERROR_INVALID_HANDLE,
// ERROR_READ_FAULT (the port's source is gone), or ERROR_OPERATION_ABORTED (the front end cut
// a port's read short because the person acted; the bytes read are dropped).
DWORD GetLastError();
void SetLastError(DWORD error);

// A file gives `count` bytes, fewer only where it ends. With `overlapped`, a file is read from
// the offset it names (a positioned read) and its own position stays where it was: a part the
// file no longer holds, cut off since it was sized, reads short.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* countRead, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* countWritten,
               void* overlapped);
BOOL CloseHandle(HANDLE handle);
DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh);
// What is at `name`: FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything
// else (a file, a FIFO, a device); INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesW(LPCWSTR name);

// The whole of a regular file with a zero byte after it, in a buffer to be released with
// std::free; `size` gets its length. Null when the file cannot be opened or read whole, is no
// regular file (a FIFO, a device or a folder is refused at once, never waited on), or holds
// more than `mostBytes` bytes: a reader names the most it can use, and a larger file is refused
// from its size before anything is read or allocated.
BYTE* ReadFileWhole(LPCWSTR path, DWORD mostBytes, DWORD* size);
