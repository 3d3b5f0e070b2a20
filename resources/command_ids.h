// The command identifiers of the edition being built.
#pragma once

#include "resources/vela5/command_ids.h"
