// Everything the program calls of its device services.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/shape_drawing.h"
#include "platform/files/files.h"
#include "platform/files/state_files.h"
#include "platform/images/image_files.h"
#include "platform/resources/resources.h"
#include "platform/serial/serial.h"
#include "platform/shell/shell.h"
#include "platform/win_types.h"
#include "platform/windows/windowing.h"
#include "platform/xml/xml_reader.h"
