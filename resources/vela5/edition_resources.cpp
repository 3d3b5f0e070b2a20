// The vela5 resource module: strings, accelerators, mark bitmaps, dialogs, the menu and its bar.
#include "resources/edition_resources.h"

#include <iterator>

#include "platform/resources/resources.h"
#include "resources/vela5/command_ids.h"
#include "resources/vela5/dialog_resources.h"
#include "resources/vela5/manual_log_dialog.h"
#include "resources/vela5/mark_bitmaps.h"
#include "resources/vela5/menu_resources.h"

namespace {

constexpr StringResource strings[] = {
    {IDS_TITLE, u"vela5"}, {IDS_CLASS, u"VELA5"}, {IDS_SET, u"Set"},
    {IDS_TOOLS, u"Tools"}, {IDS_FILE, u"File"},   {IDS_GO, u"Go"},
    {IDS_STOP, u"Stop"},   {IDS_TRACK, u"Track"}, {IDS_CLEAR, u"Clear"},
};

constexpr ACCEL acceleratorKeys[] = {
    {FVIRTKEY | FCONTROL, 'A', IDM_ABOUT},
    {FVIRTKEY | FCONTROL, 'Q', IDM_CLOSE},
    // + and -, on the main keys and the keypad; the main row's + is Shift with = on US and
    // UK keyboards
    {FVIRTKEY, VK_OEM_PLUS, IDM_LEVEL_IN},
    {FVIRTKEY | FSHIFT, VK_OEM_PLUS, IDM_LEVEL_IN},
    {FVIRTKEY, VK_ADD, IDM_LEVEL_IN},
    {FVIRTKEY, VK_OEM_MINUS, IDM_LEVEL_OUT},
    {FVIRTKEY, VK_SUBTRACT, IDM_LEVEL_OUT},
};

constexpr AcceleratorTable accelerators[] = {
    {IDR_ACCELERATORS, acceleratorKeys},
};

// FindResourceW searches one table: the templates of dialog_resources.cpp and the manual log's,
// copied in when the program starts.
static_assert(std::size(editionDialogs) == 5, "list every template of editionDialogs here");
const DialogTemplate dialogs[] = {editionDialogs[0], editionDialogs[1], editionDialogs[2],
                                  editionDialogs[3], editionDialogs[4], manualLogDialog};

}  // namespace

const ResourceModule editionResources = {strings, accelerators, markBitmaps,
                                         dialogs, editionMenus, editionMenuBars};
