#include "app/view_input.h"

#include <algorithm>

#include "base/app_state.h"

namespace {

void ClampViewToImage() {
    appState.view.viewCenterX = std::min(appState.view.viewCenterX, appState.imageWidth);
    appState.view.viewCenterY = std::min(appState.view.viewCenterY, appState.imageHeight);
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

// Every move shifts the view again by a fifth of the whole distance from the touch point, so
// the map keeps sliding while the stylus moves, faster the farther it is from where it touched.
void HandleStylusMove(HWND window, LPARAM point) {
    ViewState& view = appState.view;
    view.viewCenterX -= (StylusX(point) - appState.panStartX) / 5;
    view.viewCenterY -= (StylusY(point) - appState.panStartY) / 5;
    view.viewCenterX = std::max(view.viewCenterX, 0);
    view.viewCenterY = std::max(view.viewCenterY, 0);
    ClampViewToImage();
    UpdateWindow(window);
}
