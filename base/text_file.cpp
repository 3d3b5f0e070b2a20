#include "base/text_file.h"

char* ReadTextFile(LPCWSTR path, DWORD mostBytes) {
    DWORD size = 0;
    return reinterpret_cast<char*>(ReadFileWhole(path, mostBytes, &size));
}
