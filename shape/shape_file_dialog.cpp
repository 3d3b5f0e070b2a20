#include "shape/shape_file_dialog.h"

// The shapefile set loader is not built yet: "Yes" loads nothing.
BOOL OpenShapeFileDialog(HWND) {
    return FALSE;
}
