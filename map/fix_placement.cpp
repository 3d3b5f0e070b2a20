#include "map/fix_placement.h"

#include "base/app_state.h"
#include "base/projection.h"
#include "logs/autolog_sampling.h"
#include "logs/track_recorder.h"
#include "map/tiled_map.h"

void PlaceFix(float latitude, float longitude) {
    // On a tiled map the window of the pyramid first moves to take in the fix.
    FollowFixOnTiledMap(static_cast<double>(latitude), static_cast<double>(longitude));
    ImagePixel pixel =
        ProjectToPixel(static_cast<double>(latitude), static_cast<double>(longitude));
    // The image size itself is still on the map: the upper bounds are inclusive.
    if (pixel.x >= 0 && pixel.y >= 0 && pixel.x <= appState.imageWidth &&
        pixel.y <= appState.imageHeight) {
        appState.view.viewCenterX = pixel.x;
        appState.view.viewCenterY = pixel.y;
        SampleFix(latitude, longitude);
    }
    // Every fix, on the map or off it; last, as it may say that the disk is full.
    RecordFix();
}
