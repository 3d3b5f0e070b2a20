// Everything the program calls of its device services.
#pragma once

#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/image_files.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/serial.h"
#include "platform/shape_drawing.h"
#include "platform/shell.h"
#include "platform/state_files.h"
#include "platform/win_types.h"
#include "platform/windowing.h"
#include "platform/xml_reader.h"
