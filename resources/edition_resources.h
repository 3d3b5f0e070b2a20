// The resource module of the edition being built (resources/<edition>/edition_resources.cpp).
#pragma once

#include "platform/win_types.h"

extern const ResourceModule editionResources;
