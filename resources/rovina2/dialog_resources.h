// The dialog templates of rovina2: About, the NMEA output window, the manual log and the Yes/No
// confirmations.
#pragma once

#include "platform/resources/resources.h"

extern const DialogTemplate editionDialogs[6];
