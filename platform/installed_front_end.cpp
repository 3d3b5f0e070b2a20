/*
 * Keeps one process-wide pointer, null until set, for platform services.
 */
#include "platform/installed_front_end.h"

namespace platform {
namespace {

FrontEnd* installed = nullptr;

}  // namespace

FrontEnd* InstalledFrontEnd() {
    return installed;
}

void SetFrontEnd(FrontEnd* frontEnd) {
    // The replaced front end is not deleted; passing null uninstalls it.
    installed = frontEnd;
}

}  // namespace platform
