// Folders of the program's own files, whole paths, and the length of a file: what the track
// recorder and the kept settings need beside the state folder (state_files.h).
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// The folder at `path` and every missing one above it, each private to the user; TRUE when it
// is there afterwards.
BOOL CreateFolderW(LPCWSTR path);

// `path` taken from the working directory when it is relative, into `buffer` (`capacity`
// characters with the terminator); links and ".." are left as they are, so a file that has gone
// keeps its name. The length, 0 when it does not fit or the working directory is unknown.
DWORD GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR buffer, LPWSTR* filePart);

// Calls `each` with the name (without the folder) of every regular file of `folder` whose name
// ends with `suffix`, in name order; how many there were.
int32_t ForEachFileEndingWith(LPCWSTR folder, LPCWSTR suffix,
                              void (*each)(void* context, LPCWSTR name), void* context);

// Cuts or extends an open file to `length` bytes.
BOOL SetFileLength(HANDLE file, uint64_t length);
