/*
 * Asks for a main shapefile and hands the choice to the loader, turning a failure of either step
 * into a message box and FALSE.
 */
#include "shape/shape_file_dialog.h"

#include "base/app_state.h"
#include "shape/shape_set_loader.h"

BOOL OpenShapeFileDialog(HWND owner) {
    OPENFILENAMEW request{};
    request.lStructSize = 76;
    request.hwndOwner = owner;
    request.lpstrFilter = u"(*.shp)\0*.shp\0";
    // Both input and output: the dialog writes the chosen path over it, before the load is tried.
    request.lpstrFile = appState.shapePath;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    request.lpstrDefExt = u"";
    if (!GetOpenFileNameW(&request)) {
        MessageBoxW(owner, u"can't find shape files", u"Error", MB_OK);
        return FALSE;
    }
    if (!LoadShapeSet(owner, appState.shapePath)) {
        MessageBoxW(owner, u"can't read shape files", u"Error", MB_OK);
        return FALSE;
    }
    return TRUE;
}
