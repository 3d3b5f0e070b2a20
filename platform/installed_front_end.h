// The front end that SetFrontEnd installed, for the services that call it. Internal to
// platform/.
#pragma once

#include "platform/frontend.h"

namespace platform {

// The installed front end, or null: without one nobody delivers input or shows modal windows.
FrontEnd* InstalledFrontEnd();

}  // namespace platform
