// Everything the program calls of its device services: the public header of each service
// folder. The program includes this one header; front ends reach the platform through
// platform/frontend.h. What a service keeps inside (its state, its helpers) stays in its folder
// and in the headers marked "Internal to platform/".
#pragma once

#include "platform/coordinates/coordinate_systems.h"
#include "platform/coordinates/geodesic.h"
#include "platform/coordinates/geotiff_tags.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/shape_drawing.h"
#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/files/state_files.h"
#include "platform/images/image_files.h"
#include "platform/resources/resources.h"
#include "platform/serial/serial.h"
#include "platform/shell/shell.h"
#include "platform/text/text_encoding.h"
#include "platform/tiles/tile_sources.h"
#include "platform/win_types.h"
#include "platform/windows/windowing.h"
#include "platform/xml/xml_reader.h"
