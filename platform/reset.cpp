// One call that puts every service back to its start, for tests.
#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/screen_surface.h"
#include "platform/files/handles.h"
#include "platform/frontend.h"
#include "platform/serial/serial_source.h"
#include "platform/shell/shared_windows.h"
#include "platform/shell/shell_bars.h"
#include "platform/windows/command_line.h"
#include "platform/windows/message_queue.h"
#include "platform/windows/modal_loop.h"
#include "platform/windows/window_table.h"

namespace platform {

void ResetPlatform() {
    Handles().clear();  // closes files and ports first, while their sources still exist
    for (const WindowRecord* window : Windows().live) WithdrawWindow(window->handle);
    SetFrontEnd(nullptr);
    Windows() = {};
    Messages() = {};
    Modals().clear();
    TheScreen() = {};
    Drawing() = {};
    Bars() = {};
    TheCommandLine().clear();
    SetSerialSourceFactory(nullptr);
    SetTickSource(nullptr);
}

}  // namespace platform
