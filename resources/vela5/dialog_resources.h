// The dialog templates of vela5: About, the NMEA output window and the Yes/No confirmations.
#pragma once

#include "platform/resources/resources.h"

extern const DialogTemplate editionDialogs[5];
