// Menu 102, which the command bar carries along the top of the window.
#pragma once

#include "platform/resources/resources.h"

extern const MenuResource editionMenus[1];
