// The library mapping table and its lookups.
#include "console/memapi/ttotalrecalltask.h"

#include <cstring>

namespace {

constexpr std::uint32_t kAll = 0x3F;
constexpr std::uint32_t kLib = 0x33;
constexpr std::uint32_t kSel = 0x30;

constexpr TCAT_ID_Plus_LibKind kMappings[TTotalRecallTask::kRowCount + 1] = {
    {0, 0, "Setup Memory", 'S', "SETUP___", 0x50, -1, 512, 1, kAll},
    {0, 0, "Input Patch Library", 'R', "INPATCH_", 0x37, 1, 512, 1, kAll},
    {0, 0, "Output Patch Library", 'O', "OUTPATCH", 0x38, 2, 512, 1, kAll},
    {0, 0, "HA Library", 'W', "HA______", 0x3B, 11, 512, 1, kAll},
    {0, 0, "Scene", 'M', "SCENE___", 0x10, 0, 512, 1, kAll},
    {0, 0, "Plug-in SLOT #1", 'N', "PLUGIN__", 0xF1, 1965, 501, 1, kAll},
    {0, 512, "Plug-in SLOT #2", 'N', "PLUGIN__", 0xF2, 1965, 501, 1, kAll},
    {0, 1024, "Plug-in SLOT #3", 'N', "PLUGIN__", 0xF3, 1965, 501, 1, kAll},
    {0, 1536, "Plug-in SLOT #4", 'N', "PLUGIN__", 0xF4, 1965, 501, 1, kAll},
    {0, 0, "Program Change", 'P', "PRGMCHG_", 0x60, -5, 512, 1, kAll},
    {0, 0, "Control Change", 'C', "CTRLCHG_", 0x70, -6, 512, 1, kAll},
    {0, 0, "Event List", 'A', "EVNTLIST", 0x20, -7, 512, 1, kAll},
    {0, 0, "UDEF Key & Request", 'V', "USERDEF_", 0x43, -2, 512, 4, kAll},
    {0, 0, "MIDI Remote & Request", 'L', "MIDIRMT_", 0x41, -3, 512, 4, kAll},
    {0, 0, "Fader Mode & Request", 'U', "FADMODE_", 0x44, -4, 512, 6, kAll},
    {0, 1, "EQ Library", 'Q', "INEQ____", 0x31, 5, 512, 48, kLib},
    {0, 1, "Gate Library", 'G', "GATE____", 0x32, 7, 512, 48, kLib},
    {0, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 512, 48, kLib},
    {1, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 768, 24, kSel},
    {2, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 1024, 8, kSel},
    {3, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 1280, 4, kSel},
    {0, 1, "Effects Library", 'E', "EFFECT__", 0x34, 10, 512, 8, kLib},
    {0, 0, "Channel Library", 'H', "INCHNNL_", 0x35, 3, 512, 48, kLib},
    {0, 0, "GEQ Library", 'F', "GEQ_____", 0x36, 9, 512, 12, kLib},
    {0, 1, "Output EQ Library", 'q', "OUTEQ___", 0x3C, 6, 768, 24, kLib},
    {1, 1, "Output EQ Library", 'q', "OUTEQ___", 0x3C, 6, 1024, 8, kSel},
    {2, 1, "Output EQ Library", 'q', "OUTEQ___", 0x3C, 6, 1280, 4, kSel},
    {0, 0, "Output Channel Library", 'h', "OUTCHNNL", 0x3D, 4, 768, 24, kLib},
    {1, 0, "Output Channel Library", 'h', "OUTCHNNL", 0x3D, 4, 1024, 8, kSel},
    {2, 0, "Output Channel Library", 'h', "OUTCHNNL", 0x3D, 4, 1280, 4, kSel},
    {0, 0, "", '\0', "", TTotalRecallTask::kEndKind, 0x7FFF, 0, 0, 0},
};

} // namespace

const TCAT_ID_Plus_LibKind *TTotalRecallTask::LibMappings()
{
    return kMappings;
}

const TCAT_ID_Plus_LibKind *TTotalRecallTask::findLibInfo(unsigned short library)
{
    // Compared as the signed id against the unsigned argument: negative ids never match.
    for (const TCAT_ID_Plus_LibKind *row = kMappings; row->kind != kEndKind; ++row) {
        if (int(row->library) == int(library))
            return row;
    }
    return nullptr;
}

const TCAT_ID_Plus_LibKind *TTotalRecallTask::findLibInfo(const char *typeName)
{
    if (!typeName)
        return nullptr;
    for (const TCAT_ID_Plus_LibKind *row = kMappings; row->kind != kEndKind; ++row) {
        if (std::strncmp(row->typeName, typeName, 8) == 0)
            return row;
    }
    return nullptr;
}

const TCAT_ID_Plus_LibKind *TTotalRecallTask::findLibInfoForCurrentData(unsigned short library, unsigned short number)
{
    // Memory areas have negative ids: compared as the 16-bit id, so that they are found here.
    for (const TCAT_ID_Plus_LibKind *row = kMappings; row->kind != kEndKind; ++row) {
        if (row->library == std::int16_t(library) && row->currentBase <= number
            && number < row->currentBase + row->currentCount)
            return row;
    }
    return nullptr;
}
