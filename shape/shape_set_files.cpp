/*
 * Opens a shapefile set as a unit. Sibling names come from the main path, the three windows open
 * in turn, and the projection text is read last. A required file that fails releases those already
 * open; a missing projection text does not.
 */
#include "shape/shape_set_files.h"

#include <cstdlib>

#include "base/file_names.h"
#include "base/text_file.h"

namespace {

// The walk's positions are 32-bit byte offsets: no file of a set is read beyond them.
constexpr int64_t kMostShapeFileBytes = 0x7FFFFFFF;

BOOL OpenSetFile(LPCWSTR path, FileWindow* window) {
    if (!OpenFileWindow(path, window)) return FALSE;
    if (window->size <= kMostShapeFileBytes) return TRUE;
    // The window is already open here, so refusing an oversized file has to close it.
    CloseFileWindow(window);
    return FALSE;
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
    // For roads.shp, length 9, this overwrites indexes 6 to 8 and keeps the dot.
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
    if (!OpenSetFile(path, &files->shp) || !OpenSetFile(shxPath, &files->shx) ||
        !OpenSetFile(dbfPath, &files->dbf)) {
        // Windows not reached are still zeroed by the reset above.
        CloseShapeSetFiles(files);
        return FALSE;
    }
    WCHAR prjPath[kPathCapacity];
    BOOL unreadable = FALSE;
    if (SiblingPath(path, "prj", prjPath)) files->prjText = ReadPrjFile(prjPath, &unreadable);
    files->prjUnreadable = unreadable ? 1 : 0;
    return TRUE;
}

void CloseShapeSetFiles(ShapeSetFiles* files) {
    CloseFileWindow(&files->shp);
    CloseFileWindow(&files->shx);
    CloseFileWindow(&files->dbf);
    // free accepts null, so a set without a .prj needs no check.
    std::free(files->prjText);
    *files = ShapeSetFiles{};
}
