#include "shape/shape_set_files.h"

namespace {

constexpr int32_t kPathCapacity = 260;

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

BOOL OpenShapeSetFiles(LPCWSTR path, ShapeSetFiles* files) {
    *files = ShapeSetFiles{};
    WCHAR shxPath[kPathCapacity];
    WCHAR dbfPath[kPathCapacity];
    if (!SiblingPath(path, "shx", shxPath) || !SiblingPath(path, "dbf", dbfPath)) return FALSE;
    if (!OpenFileWindow(path, &files->shp) || !OpenFileWindow(shxPath, &files->shx) ||
        !OpenFileWindow(dbfPath, &files->dbf)) {
        CloseShapeSetFiles(files);
        return FALSE;
    }
    return TRUE;
}

void CloseShapeSetFiles(ShapeSetFiles* files) {
    CloseFileWindow(&files->shp);
    CloseFileWindow(&files->shx);
    CloseFileWindow(&files->dbf);
}
