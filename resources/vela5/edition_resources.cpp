// The vela5 resource module: string table, accelerator table and the mark bitmaps.
#include "platform/program_entry.h"
#include "platform/resources.h"
#include "resources/vela5/command_ids.h"
#include "resources/vela5/mark_bitmaps.h"

namespace {

constexpr StringResource strings[] = {
    {IDS_TITLE, u"vela5"},
    {IDS_CLASS, u"VELA5"},
    {40011, u"Set"},
    {40050, u"Tools"},
    {40054, u"File"},
    {40067, u"Go"},
    {40069, u"Stop"},
    {40076, u"Track"},
    {40087, u"Clear"},
};

constexpr ACCEL acceleratorKeys[] = {
    {FVIRTKEY | FCONTROL, 'A', IDM_ABOUT},
    {FVIRTKEY | FCONTROL, 'Q', IDM_CLOSE},
};

constexpr AcceleratorTable accelerators[] = {
    {IDR_ACCELERATORS, acceleratorKeys},
};

}  // namespace

const ResourceModule editionResources = {strings, accelerators, markBitmaps};
