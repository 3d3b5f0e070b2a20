/*
 * Looks the task bar up by class at each call, so no handle is kept.
 */
#include "app/rovina2/task_bar.h"

#include "platform/platform.h"

namespace {

void ShowTaskBarAs(int showCommand) {
    ShowWindow(FindWindowW(kTaskBarClass, nullptr), showCommand);
}

}  // namespace

void ShowTaskBarWindow() {
    ShowTaskBarAs(SW_SHOW);
}

void HideTaskBarWindow() {
    ShowTaskBarAs(SW_HIDE);
}
