// The processor editor framework: symbol table, form base and the add-on object's shared part.
#include "effects/processor/processorframework.h"

namespace NSAddOnEffect {

// The rows follow TSymbol's order, so s_symbols[kSymEffectType] is the type row; the row with the
// null name ends the table.
IMemAPI::TSymbolQuery s_symbols[] = {
    {"kEffect/kEffectType", -1, -1},
    {"kEffect/kEffectUtility", -1, -1},
    {"kBackupEffect/kEffectVUType", -1, -1},
    {nullptr, -1, -1},
};

// Translates only while the first row still holds −1; a null API leaves the table as it was.
int module_init(IMemAPIxtnd *api)
{
    if (api && s_symbols[0].element == -1)
        api->MAPI_translateSymbolicNames(s_symbols);
    return 0;
}

QString lockedCaption(const QString &caption, int unit)
{
    // Units count in eights: unit 3 gives "[Unit 4]", and unit 9 gives "[Unit 2]".
    return QStringLiteral("%1 [Unit %2] [Locked]").arg(caption, QString::number(unit % 8 + 1));
}

TUnitState readUnitState(IMemAPIxtnd *api, int unit)
{
    TUnitState state;
    const IMemAPI::TSymbolQuery &type = s_symbols[kSymEffectType];
    const IMemAPI::TSymbolQuery &utility = s_symbols[kSymEffectUtility];
    // Only the low 8 bits of the type parameter are kept: a raw 0x0105 gives 5.
    state.type = api->MAPI_getIndParam(type.element, type.param, short(unit), false) & 0xFF;
    state.utility = api->MAPI_getIndParam(utility.element, utility.param, short(unit), false);
    return state;
}

ProcessorForm::ProcessorForm(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void ProcessorForm::postInitialize(IMemAPI *) {}

// Both notifier slots ignore the value and funnel into effectChanged, which reads the unit's state
// itself.
void ProcessorForm::effectTypeChanged(int) { effectChanged(); }

void ProcessorForm::effectUtilityChanged(int) { effectChanged(); }

ProcessorAddOnBase::ProcessorAddOnBase(const QUuid &guid, const char *windowName, int typeNumber, void (*images)())
    : m_guid(guid), m_windowName(windowName), m_typeNumber(typeNumber), m_images(images)
{
}

// The image hook runs even without an API. With one, each of the 8 units is registered under
// sub-id unit + 1, so unit 0 maps to editor 1.
HRes ProcessorAddOnBase::GP_initialize(IMemAPI *api, IClientServices *)
{
    if (m_images)
        m_images();
    m_api = api;
    if (!api)
        return S_OK;
    for (int unit = 0; unit < kUnits; ++unit)
        api->MAPI_associateEditor(114, 10, short(unit), m_typeNumber, m_guid, unit + 1);
    return S_OK;
}

int ProcessorAddOnBase::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return kUnits;
}

TGP_Information *ProcessorAddOnBase::GP_inforamtion(int n, HRes *status)
{
    // Kinds 1 … 8 all get the same record: the window name as title, both sort keys 2100, and a
    // single window.
    if (n < 1 || n > kUnits) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    TGP_Information *info = NSAddOnObject::makeRecord(
        m_guid, {m_windowName, nullptr, nullptr, 2100, 2100, TGP_Information::singleWindow, nullptr, 0, 0});
    if (status)
        *status = S_OK;
    return info;
}

IEditorExtensions *ProcessorAddOnBase::GP_extension(QWidget *widget, HRes *status)
{
    auto *extension = dynamic_cast<IEditorExtensions *>(widget);
    // A widget that is not an editor gives null and E_UNEXPECTED.
    if (status)
        *status = extension ? S_OK : E_UNEXPECTED;
    return extension;
}

} // namespace NSAddOnEffect
