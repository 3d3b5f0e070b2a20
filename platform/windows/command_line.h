// The command line's state, for the reset. Internal to platform/.
#pragma once

#include <string>

namespace platform {

std::u16string& TheCommandLine();

}  // namespace platform
