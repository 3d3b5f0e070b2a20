// The rovina2 resource module: strings, accelerators, mark bitmaps, dialogs and the menu.
#include "resources/edition_resources.h"

#include "platform/resources/resources.h"
#include "resources/rovina2/command_ids.h"
#include "resources/rovina2/dialog_resources.h"
#include "resources/rovina2/mark_bitmaps.h"
#include "resources/rovina2/menu_resources.h"

namespace {

constexpr StringResource strings[] = {
    {IDS_TITLE, u"rovina2"},
    {IDS_CLASS, u"ROVINA2"},
};

// Alt with "/" is the character, whatever key makes it; F4 is the key.
constexpr ACCEL acceleratorKeys[] = {
    {FALT, '/', IDM_ABOUT},
    {FVIRTKEY | FALT, VK_F4, IDM_EXIT},
};

constexpr AcceleratorTable accelerators[] = {
    {IDR_ACCELERATORS, acceleratorKeys},
};

}  // namespace

const ResourceModule editionResources = {strings, accelerators, markBitmaps, editionDialogs,
                                         editionMenus};
