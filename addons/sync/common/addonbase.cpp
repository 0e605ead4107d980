// The sync group's add-on object base.
#include "addonbase.h"

namespace NSSyncCommon {

// Whatever number is asked, no widget is made; status, when given, reads E_FAIL.
QWidget *AddOnBase::GP_create(int, HRes *status)
{
    if (status)
        *status = E_FAIL;
    return nullptr;
}

// Status reads S_OK even though no extension is returned.
IEditorExtensions *AddOnBase::GP_extension(QWidget *, HRes *status)
{
    if (status)
        *status = S_OK;
    return nullptr;
}

int SingleEditorAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return 1;
}

TGP_Information *SingleEditorAddOn::GP_inforamtion(int n, HRes *status)
{
    const EditorEntry entry{m_title, nullptr, nullptr, 2100, 2100, TGP_Information::singleWindow, nullptr, 0, 0};
    // Only n == 1 gets a record, built from m_title and the class id with no shortcut and no menu
    // text; any other n yields null and E_FAIL.
    TGP_Information *info = n == 1 ? makeRecord(m_classId.toUuid(), entry) : nullptr;
    if (status)
        *status = info ? S_OK : E_FAIL;
    return info;
}

} // namespace NSSyncCommon
