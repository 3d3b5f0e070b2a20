// The command identifiers of the edition being built.
#pragma once

#if EDITION_ROVINA2
#include "resources/rovina2/command_ids.h"
#else
#include "resources/vela5/command_ids.h"
#endif
