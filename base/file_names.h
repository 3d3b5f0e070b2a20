// Names of the files that travel beside another: a map's calibration and world file, a world
// file's .prj.
#pragma once

#include "platform/platform.h"

constexpr int32_t kPathCapacity = 260;

// `path` with the extension of its last name (after its last dot) replaced by `extension`, or
// with "." and `extension` added when it has none. FALSE when the result does not fit.
BOOL ReplaceExtension(LPCWSTR path, const char* extension, WCHAR (&sibling)[kPathCapacity]);

// The extension of the last name of `path` in lower case ASCII, without its dot, into
// `extension` (at most 7 characters kept); empty when it has none or a longer one.
void LowerExtension(LPCWSTR path, char (&extension)[8]);

// Copies `path` into `buffer` (a file dialog's name buffer); FALSE, buffer unchanged, when
// it does not fit.
BOOL CopyPath(LPCWSTR path, WCHAR (&buffer)[kPathCapacity]);

// How many characters of `path` name its folder, the last "/" included; 0 for a bare name.
int32_t FolderLength(LPCWSTR path);
