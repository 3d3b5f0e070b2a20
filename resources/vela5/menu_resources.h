// Menu 102 and the menu bar's description of seven buttons that shows it.
#pragma once

#include "platform/resources/resources.h"

extern const MenuResource editionMenus[1];
extern const MenuBarResource editionMenuBars[1];
