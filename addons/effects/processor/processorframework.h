// The processor editor framework: what every processor add-on shares.
//
// - `ProcessorForm`: the base of a processor's designer form (unit member, memory API seam, the
//   notifier slots that lead to the close rule).
// - `AddOnEffect_IEditorExtensions<T>`: the window over form T, bound to one effect unit; it closes
//   as soon as that unit stops holding the processor.
// - `AddOnEffect_AddOn<T>`: the add-on object offering one editor per effect unit and registering
//   each with the memory API, so the effect editor add-on hands such a unit to it.
// - `module_init` and `s_symbols`: the module's symbolic names, resolved once per loaded add-on.
//
// The static library is linked into each processor add-on, so each add-on has its own symbol table.
#pragma once

#include "appbridge/tmarshallevent.h"
#include "effects/window/effecttriggers.h"
#include "memapi/csimplenotifier.h"
#include "memapi/ieditorextensions.h"
#include "memapi/stdimemapi.h"
#include "shell/taddonobject.h"
#include "utilities/utilities.h"

#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtGui/QShowEvent>
#include <QtWidgets/QWidget>


namespace NSAddOnEffect {

// The module's symbol table, ended by a row with a null name; element and parameter −1 until resolved.
extern IMemAPI::TSymbolQuery s_symbols[];
enum TSymbol : int { kSymEffectType = 0, kSymEffectUtility = 1, kSymEffectVUType = 2 };

// Resolves s_symbols through the memory API when still unresolved; 0.
int module_init(IMemAPIxtnd *api);

// The window's caption once selected: "<caption> [Unit <unit mod 8 + 1>] [Locked]".
QString lockedCaption(const QString &caption, int unit);

// The list position of the unit's type (low 8 bits) and its utility flag, read through s_symbols.
struct TUnitState
{
    int type = -1;
    int utility = 0;
};
TUnitState readUnitState(IMemAPIxtnd *api, int unit);

// The base of a processor's form. The window template overrides memapi() and effectChanged().
class ProcessorForm : public QWidget
{
    Q_OBJECT
public:
    explicit ProcessorForm(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    virtual IMemAPI *memapi() const { return nullptr; }
    virtual int unit() const { return m_unit; }
    void setUnit(int unit) { m_unit = unit; }
    // The form's own binding work.
    virtual void postInitialize(IMemAPI *api);

public slots:
    virtual void effectChanged() {}
    virtual void effectTypeChanged(int value);
    virtual void effectUtilityChanged(int value);

protected:
    int m_unit = 0; // 0-based effect unit
};

// The window over form T (a ProcessorForm). GUI thread, except effectChanged(), which re-posts itself.
template <class T>
class AddOnEffect_IEditorExtensions : public T, public IEditorExtensions
{
public:
    explicit AddOnEffect_IEditorExtensions(IGenericEditorPluginInterface *owner, QWidget *parent = nullptr,
                                           const char *name = nullptr, Qt::WindowFlags flags = {})
        : T(parent, name, flags), m_owner(owner)
    {
        m_check.setSingleShot(true);
        m_check.setInterval(5);
        // The timer is the window's own, so a pending check dies with the window and never runs code
        // of an add-on that has been unloaded meanwhile.
        QObject::connect(&m_check, &QTimer::timeout, this, [this] { effectChanged(); });
    }

    IMemAPI *memapi() const override { return m_api; }

    // Extends the caption with the unit, once per window.
    void lockCaption(int unit)
    {
        if (m_captionLocked)
            return;
        m_captionLocked = 1;
        this->setWindowTitle(lockedCaption(this->windowTitle(), unit));
    }

    HRes ppd_save(QVariant *data) override
    {
        if (data)
            *data = this->unit();
        return S_OK;
    }
    HRes ppd_load(const QVariant *data) override
    {
        if (data)
            this->setUnit(data->toInt());
        return S_OK;
    }
    HRes EX_postInitialize(IMemAPI *api) override
    {
        if (api == m_given)
            return S_OK;
        m_given = api;
        // The console's services are reached through the interface query, never by a cast.
        m_api = NSEffectEditor::consoleInterface(api);
        if (!m_api)
            return S_OK;
        module_init(m_api);
        m_ownType = m_api->MAPI_fxTypeName2Index(this->objectName().toLatin1().constData(), nullptr, nullptr);
        const int unit = this->unit();
        // The notifiers report the values of the unit the window is not yet selected for; the check
        // that the timer starts below runs once the shell has selected the unit.
        m_binding = true;
        CSimpleNotifier::Create(*m_api, this, QStringLiteral("FEkEffect/kEffectType"), -1,
                                SLOT(effectTypeChanged(int)));
        CSimpleNotifier::Create(*m_api, this, QStringLiteral("FEkEffect/kEffectUtility"), -1,
                                SLOT(effectUtilityChanged(int)));
        this->postInitialize(api);
        m_api->MAPI_assignServer(this, unit);
        m_binding = false;
        m_check.start();
        return S_OK;
    }
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override
    {
        if (!addOn || !m_owner)
            return E_FAIL;
        *addOn = m_owner;
        return S_OK;
    }

    // The close rule: the window closes when its unit no longer holds its processor. A window whose
    // unit holds something else takes no input, so it never writes parameters meant for another
    // effect; a hidden one stays open and checks again when it is shown.
    void effectChanged() override
    {
        if (!m_api || m_binding)
            return;
        if (!NS_Utilities::mainThreadRunning()) {
            TMarshallEvent::post(new TMarshallEvent(this, &effectChanged_bridge));
            return;
        }
        const TUnitState state = readUnitState(m_api, this->unit());
        const bool holds = state.type == m_ownType && state.utility != 0;
        this->setEnabled(holds);
        if (this->testAttribute(Qt::WA_WState_ExplicitShowHide) && this->testAttribute(Qt::WA_WState_Hidden))
            return;
        if (!holds)
            this->deleteLater();
    }
    static void effectChanged_bridge(QObject *object)
    {
        if (auto *window = dynamic_cast<AddOnEffect_IEditorExtensions *>(object))
            window->effectChanged();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        T::showEvent(event);
        effectChanged();
    }

private:
    IMemAPIxtnd *m_api = nullptr;
    IMemAPI *m_given = nullptr; // the memory API the window was bound with
    IGenericEditorPluginInterface *m_owner;
    int m_ownType = -1;
    int m_captionLocked = 0;
    bool m_binding = false;
    QTimer m_check;
};

// What the processor add-ons share that does not depend on the form: the records and the
// registration of the units.
class ProcessorAddOnBase : public NSAddOnObject::TAddOnObject
{
public:
    static constexpr int kUnits = 8;

    // `windowName` is the processor's name in the console's effect type list; `images` registers the
    // form's image collection (may be null).
    ProcessorAddOnBase(const QUuid &guid, const char *windowName, int typeNumber, void (*images)());

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

protected:
    const QUuid m_guid;
    const char *const m_windowName;
    const int m_typeNumber;
    void (*const m_images)();
    IMemAPI *m_api = nullptr;
};

// The add-on object of a processor whose form is T.
template <class T>
class AddOnEffect_AddOn : public ProcessorAddOnBase
{
public:
    using Window = AddOnEffect_IEditorExtensions<T>;
    using ProcessorAddOnBase::ProcessorAddOnBase;

    QWidget *GP_create(int n, HRes *status) override
    {
        Window *window = nullptr;
        if (n >= 1 && n <= kUnits) {
            window = new Window(this, nullptr, m_windowName);
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (status)
            *status = window ? S_OK : E_FAIL;
        return window;
    }

    HRes GP_selectSubId(QWidget *widget, int subId) override
    {
        auto *window = dynamic_cast<Window *>(widget);
        if (!window || subId < 1 || subId > kUnits || !m_api)
            return E_FAIL;
        const int unit = subId - 1;
        window->setUnit(unit);
        m_api->MAPI_assignServer(window, unit);
        if (NS_Utilities::mainThreadRunning())
            window->lockCaption(unit);
        return S_OK;
    }
};

} // namespace NSAddOnEffect
