#include "shape/shape_set_files.h"

#include <cstdlib>

#include "app/file_names.h"
#include "app/text_file.h"

namespace {

// The walk's positions are 32-bit byte offsets: no file of a set is read beyond them.
constexpr DWORD kMostShapeFileBytes = 0x7FFFFFFF;

// The file's bytes with a zero byte after them, to be freed; null when it cannot be read.
BYTE* ReadWholeFile(LPCWSTR path, ByteView* view) {
    DWORD size = 0;
    BYTE* buffer = ReadFileWhole(path, kMostShapeFileBytes, &size);
    if (buffer != nullptr) *view = {buffer, static_cast<int64_t>(size)};
    return buffer;
}

// `path` with its last three characters replaced by `extension`; FALSE when it has fewer.
BOOL SiblingPath(LPCWSTR path, const char* extension, WCHAR (&sibling)[kPathCapacity]) {
    int32_t length = 0;
    while (path[length] != 0) {
        if (length + 1 >= kPathCapacity) return FALSE;
        sibling[length] = path[length];
        ++length;
    }
    if (length < 3) return FALSE;
    for (int32_t k = 0; k < 3; ++k) sibling[length - 3 + k] = static_cast<WCHAR>(extension[k]);
    sibling[length] = 0;
    return TRUE;
}

}  // namespace

BOOL ReadShapeSetFiles(LPCWSTR path, ShapeSetFiles* files) {
    *files = ShapeSetFiles{};
    WCHAR shxPath[kPathCapacity];
    WCHAR dbfPath[kPathCapacity];
    if (!SiblingPath(path, "shx", shxPath) || !SiblingPath(path, "dbf", dbfPath)) return FALSE;
    files->shpBuffer = ReadWholeFile(path, &files->shp);
    files->shxBuffer = files->shpBuffer != nullptr ? ReadWholeFile(shxPath, &files->shx) : nullptr;
    files->dbfBuffer = files->shxBuffer != nullptr ? ReadWholeFile(dbfPath, &files->dbf) : nullptr;
    if (files->dbfBuffer == nullptr) {
        ReleaseShapeSetFiles(files);
        return FALSE;
    }
    WCHAR prjPath[kPathCapacity];
    if (SiblingPath(path, "prj", prjPath)) files->prjText = ReadTextFile(prjPath, kMostPrjBytes);
    return TRUE;
}

void ReleaseShapeSetFiles(ShapeSetFiles* files) {
    std::free(files->shpBuffer);
    std::free(files->shxBuffer);
    std::free(files->dbfBuffer);
    std::free(files->prjText);
    *files = ShapeSetFiles{};
}
