// The drawing objects' table and the stock objects.
#include "platform/drawing/drawing_objects.h"

#include "platform/windows/windowing.h"

namespace platform {

DrawingObjects& Drawing() {
    static DrawingObjects objects;
    return objects;
}

}  // namespace platform

HGDIOBJ GetStockObject(int object) {
    return object == WHITE_BRUSH ? &platform::Drawing().whiteBrush : nullptr;
}
