// The sync group's add-on object base: the shared add-on object with no windows yet, and the one-editor page add-on.
#pragma once

#include "shell/taddonobject.h"

#include <QtCore/QUuid>

namespace NSSyncCommon {

using NSAddOnObject::EditorEntry;
using NSAddOnObject::makeRecord;
using NSAddOnObject::releaseRecord;

// The use count and the identity answers of every add-on object; until an add-on's windows exist,
// it makes no window and no widget is of its classes.
class AddOnBase : public NSAddOnObject::TAddOnObject
{
public:
    // No window (E_FAIL).
    QWidget *GP_create(int, HRes *status) override;
    // Null with S_OK.
    IEditorExtensions *GP_extension(QWidget *, HRes *status) override;

protected:
    ~AddOnBase() override = default;
};

// An add-on of one editor without a menu entry, opened by class identifier and number 1 only
// (a page of another window); it keeps nothing from GP_initialize.
class SingleEditorAddOn : public AddOnBase
{
public:
    SingleEditorAddOn(const H_GUID &classId, const char *title) : m_classId(classId), m_title(title) {}

    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;

private:
    const H_GUID &m_classId;
    const char *m_title;
};

} // namespace NSSyncCommon
