// The program's own files outside the user's: the state and configuration folders of the XDG
// base directories, files written in place and flushed to the disk, run locks, and dated copies
// kept in order.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The clock's date and time, UTC.
void GetSystemTime(SYSTEMTIME* time);

// "$XDG_STATE_HOME/movingmap/", or "$HOME/.local/state/movingmap/" when that is unset or not an
// absolute path, made (private to the user) when missing, with its "/" at the end. FALSE when
// there is no such folder to be had or it does not fit `capacity` characters.
BOOL GetStateFolder(WCHAR* folder, DWORD capacity);

// "$XDG_CONFIG_HOME/movingmap/", or "$HOME/.config/movingmap/" when that is unset or not an
// absolute path, with its "/" at the end; not made here (CreateFolderW makes it). FALSE when
// there is no home to be had or it does not fit `capacity` characters.
BOOL GetConfigFolder(WCHAR* folder, DWORD capacity);

// Writes `count` bytes at `offset` of an open file, whatever its position; FALSE unless all
// were written.
BOOL WriteFileAt(HANDLE file, uint64_t offset, const void* bytes, DWORD count);
// The file's data on the disk before this returns (fdatasync).
BOOL FlushFileBuffers(HANDLE file);
// The folder's entries on the disk: a file made or renamed in it survives a power cut.
BOOL FlushFolder(LPCWSTR folder);

// The file at `path`, made when missing, locked for this process alone until the handle is
// closed or the process ends, however it ends; INVALID_HANDLE_VALUE while another holds it.
HANDLE LockFileExclusive(LPCWSTR path);

// FALSE once the open file has no name left in any folder: deleted, or its folder removed.
BOOL FileHasName(HANDLE file);

// Renames a file; FALSE when `to` exists already (it is never replaced) or `from` does not.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL DeleteFileW(LPCWSTR path);
// The size and the time of the last change of the file at `path`; FALSE when there is none.
BOOL GetFileFacts(LPCWSTR path, uint64_t* size, SYSTEMTIME* lastWrite);

// Of the files in `folder` whose names start with `prefix`, deletes the first by name order
// until at most `keep` are left and together they take at most `largestTotal` bytes.
void PruneFiles(LPCWSTR folder, LPCWSTR prefix, int32_t keep, uint64_t largestTotal);
// The last by name order of the files in `folder` whose names start with `prefix`: its name
// (without the folder) in `name`. FALSE when there is none or it does not fit.
BOOL FindLastFile(LPCWSTR folder, LPCWSTR prefix, WCHAR* name, DWORD capacity);
