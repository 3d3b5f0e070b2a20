// The template of the manual log's dialog (105).
#pragma once

#include "platform/resources/resources.h"

extern const DialogTemplate manualLogDialog;
