#include "app/view_input.h"

#include <algorithm>

#include "app/app_state.h"

namespace {

void ClampViewToImage() {
    appState.view.viewCenterX = std::min(appState.view.viewCenterX, appState.imageWidth);
    appState.view.viewCenterY = std::min(appState.view.viewCenterY, appState.imageHeight);
}

int32_t PointX(LPARAM point) {
    return LOWORD(static_cast<uintptr_t>(point));
}
int32_t PointY(LPARAM point) {
    return HIWORD(static_cast<uintptr_t>(point));
}

}  // namespace

// Arrows move the centre 30 image pixels whatever the zoom; left and up clamp only the
// coordinate they move, right and down clamp both to the image.
void HandleViewKey(HWND window, UINT key) {
    ViewState& view = appState.view;
    switch (key) {
        case VK_LEFT:
            view.viewCenterX = std::max(view.viewCenterX - 30, 0);
            break;
        case VK_UP:
            view.viewCenterY = std::max(view.viewCenterY - 30, 0);
            break;
        case VK_RIGHT:
            view.viewCenterX += 30;
            ClampViewToImage();
            break;
        case VK_DOWN:
            view.viewCenterY += 30;
            ClampViewToImage();
            break;
        default:
            return;
    }
    UpdateWindow(window);
}

void HandleStylusDown(HWND window, LPARAM point) {
    appState.trackOn = 0;
    ShowWindow(appState.menuBarHandle, SW_SHOW);
    appState.panStartX = PointX(point);
    appState.panStartY = PointY(point);
    UpdateWindow(window);
    SHFullScreen(window, SHFS_HIDESIPBUTTON);
}

// Every move shifts the view again by a fifth of the whole distance from the touch point, so
// the map keeps sliding while the stylus moves, faster the farther it is from where it touched.
void HandleStylusMove(HWND window, LPARAM point) {
    ViewState& view = appState.view;
    view.viewCenterX -= (PointX(point) - appState.panStartX) / 5;
    view.viewCenterY -= (PointY(point) - appState.panStartY) / 5;
    view.viewCenterX = std::max(view.viewCenterX, 0);
    view.viewCenterY = std::max(view.viewCenterY, 0);
    ClampViewToImage();
    UpdateWindow(window);
}

void HandleStylusUp(HWND window, LPARAM point) {
    SHFullScreen(window, SHFS_HIDESIPBUTTON);
    appState.panStartX = PointX(point);
    appState.panStartY = PointY(point);
}
